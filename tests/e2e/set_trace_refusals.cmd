Set-Trace channel ProducerDongle 3
Set-Trace signalroute ProduceMe 3
Set-Trace ProducerDongle 3
Set-Trace Io x
Set-Trace Io 99999999999
Set-MSC-Trace Io 3
Set-MSC-Trace Io:1 3
Set-MSC-Trace Io ?
2
Set-MSC-Trace Producers ?
3
Set-Trace Prod 3
Set-Trace Nobody 3
Set-Trace ?
-
4
Exit
