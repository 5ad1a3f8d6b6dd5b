Set-Trace 0
Start-Batch-MSC-Log 0 timers.mpr
Set-Scope Producer5:1
Set-Timer walkingTime 500
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Set-Scope Producer2:1
Set-Timer walkingTime 400
Set-Scope Producer3:1
Reset-Timer walkingTime
Reset-Timer walkingTime
Proceed-Until 1001
Stop-MSC-Log
Exit
