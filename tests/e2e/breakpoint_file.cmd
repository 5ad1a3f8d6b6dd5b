Set-Trace 1
Breakpoint-At #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),137(30,70),1,1) Now ; List-Breakpoints
Breakpoint-At #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),182(55,85),1,1) -
Go
Go
Show-Breakpoint 2
Remove-At #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),182(55,85),1,1)
Breakpoint-Variable (Producer:1) numberToWrite Examine-Variable someTime
Breakpoint-Transition Producer2 1 - SiDLing <<Block Producers/Process Producer2>> walkingTime - - 3 -
Breakpoint-Output approveRead Consumer - Io 1 - -
Save-Breakpoints breakpoints.com
Remove-All-Breakpoints
List-Breakpoints
Set-Scope Producer:1
Include-File breakpoints.com
List-Breakpoints
Exit
