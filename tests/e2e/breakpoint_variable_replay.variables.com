Breakpoint-Variable (Producer2:1) numberToWrite -
Breakpoint-Variable (Producer:1) myID -
