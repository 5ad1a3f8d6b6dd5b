Set-Trace 1
Breakpoint-Transition Io - - Phase2 requestRead - - - -
Breakpoint-Output requestWrite - - - - 2 List-Breakpoints
Breakpoint-Output producerXWroteItemY env - - - - Now
Go
Go
Go
Go
Remove-Breakpoint 1
Remove-Breakpoint 1
List-Breakpoints
Go
Exit
