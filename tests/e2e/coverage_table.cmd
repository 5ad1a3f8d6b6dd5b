@
Clear-Coverage-Table
Print-Coverage-Table coverage.cov
Print-Coverage-Table
[
Exit
