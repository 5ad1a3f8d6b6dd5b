Set-Trace 0
Log-On session.log
Command-Log-On commands.com
Start-Batch-MSC-Log 0 run.mpr
Next-Transition
Save-State session.log
Save-State commands.com
Save-State run.mpr
Breakpoint-Output approveRead Consumer - Io 1 - -
Save-Breakpoints commands.com
Save-Delay run.mpr
Print-Coverage-Table session.log
Next-Transition
Stop-MSC-Log
Command-Log-Off
Log-Off
Save-State commands.com
Restore-State commands.com
List-Ready-Queue
Exit
