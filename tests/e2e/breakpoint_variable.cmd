Set-Trace 0
Breakpoint-Variable (Producer:1) numberToWrite Examine-Variable someTime
Breakpoint-Variable (Producer2:1) numberToWrite List-Breakpoints
Breakpoint-Variable (Producer3:1) nothing -
Stop Producer2:1
Go
Go
List-Breakpoints
Remove-Breakpoint
Exit
