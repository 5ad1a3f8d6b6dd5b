Log-On session.log
Command-Log-On session.com
Start-Batch-MSC-Log 1 run.mpr
List-MSC-Log
