Restore-State timer_signal.sta
List-Ready-Queue
Set-Trace 0
Proceed-Until 2500
List-Timer
Exit
