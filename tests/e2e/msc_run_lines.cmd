Set-Trace 0
Start-Batch-MSC-Log 2 states.mpr
Proceed-Until 1400
Stop-MSC-Log
Set-MSC-Trace Io:1 2
Set-MSC-Trace Producer 0
Set-MSC-Trace Consumer2 0
Start-Batch-MSC-Log 1 void.mpr
Proceed-Until 2300
Stop-MSC-Log
Reset-MSC-Trace Io:1
Reset-MSC-Trace Producer
Reset-MSC-Trace Consumer2
Set-MSC-Trace Producers 3
Set-MSC-Trace QuorvexBlock 3
Start-Batch-MSC-Log 0 blocks.mpr
Proceed-Until 3000
Stop-MSC-Log
Reset-MSC-Trace Producers
Reset-MSC-Trace QuorvexBlock
Define-MSC-Trace-Channels on
Start-Batch-MSC-Log 0 channels.mpr
Proceed-Until 3600
Stop-MSC-Log
Exit
