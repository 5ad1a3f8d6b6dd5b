Set-Trace 0
Restore-State damaged.sta
Examine-Variable (Producer:1) myID
List-Ready-Queue
Exit
