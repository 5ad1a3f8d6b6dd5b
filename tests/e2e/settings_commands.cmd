ASN1-Value-Notation
SDL-Value-Notation
REF-Address-Notation
REF-Value-Notation
REF-Deref-Value-Notation
Detailed-Exa-Var
Display-Array-With-Index o
Display-Array-With-Index of
Display-Array-With-Index x
Display-Array-With-Index
?
on
Define-Integer-Output-Mode hex
Define-Integer-Output-Mode xyz
Define-Integer-Output-Mode [
Define-Integer-Output-Mode
?
-
Performance-Simulation on
Performance-Simulation -
Performance-Simulation of
Show-Versions
xSet RestartAddress 1
Exit
