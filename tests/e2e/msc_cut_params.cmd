Set-Trace 0
Start-Batch-MSC-Log 2 cut.mpr
Proceed-Until 1100
Stop-MSC-Log
Exit
