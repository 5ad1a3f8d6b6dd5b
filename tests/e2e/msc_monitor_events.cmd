Set-Trace 0
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Start-Batch-MSC-Log 1 monitor.mpr
Stop Io:1
Create Io null
Create Producer null
Create Producer Io:2
Output-Internal requestWrite (2, 5, Producer:2) Io Producer:2
Stop Consumer:1
Set-Scope Producer2:1
Nextstate ForcedToWait
Proceed-Until 1080
Stop-MSC-Log
Exit
