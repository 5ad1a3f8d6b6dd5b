Set-Trace 0
Start-Batch-MSC-Log 2 dots.mpr
Proceed-Until 1100
Stop-MSC-Log
Exit
