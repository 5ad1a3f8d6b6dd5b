Breakpoint-Variable (Producer2:1) numberToWrite -
Set-Scope Producer:1
Breakpoint-Variable myID -
Save-Breakpoints variables.com
Remove-All-Breakpoints
Set-Scope Producer3:1
Include-File variables.com
List-Breakpoints
Exit
