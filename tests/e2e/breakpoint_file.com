Breakpoint-At #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),137(30,70),1,1) Now ; List-Breakpoints
Breakpoint-Variable (Producer:1) numberToWrite Examine-Variable someTime
Breakpoint-Transition Producer2 1 - SiDLing <<Block Producers/Process Producer2>> walkingTime - - 3 -
Breakpoint-Output approveRead Consumer - Io 1 - -
