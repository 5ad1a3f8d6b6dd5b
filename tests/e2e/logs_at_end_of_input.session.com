Start-Batch-MSC-Log 1 run.mpr
List-MSC-Log
