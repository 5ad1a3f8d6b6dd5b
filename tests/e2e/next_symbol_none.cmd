Set-Trace 0
Proceed-To-Timer
Show-Next-Symbol
Exit
