Set-Trace 0
Start-Batch-MSC-Log 0 restore.mpr
Proceed-Until 1000
Next-Transition
Next-Transition
Save-State r.sta
Next-Transition
Restore-State r.sta
Set-Scope Io:1
List-Input-Port
Next-Transition
Next-Transition
Next-Transition
Stop-MSC-Log
Exit
