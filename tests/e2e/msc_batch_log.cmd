List-MSC-Log
Stop-MSC-Log
Define-MSC-Trace-Channels
?
of
Start-Batch-MSC-Log
?
1
heads.mpr
List-MSC-Log
Set-MSC-Trace
Reset-MSC-Trace
Define-MSC-Trace-Channels on
Start-Batch-MSC-Log 2 other.mpr
Stop-MSC-Log
List-MSC-Log
Start-Batch-MSC-Log 0 second.mpr
Exit
