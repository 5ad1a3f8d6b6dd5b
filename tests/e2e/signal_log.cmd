Set-Trace 0
Signal-Log
Io
io.log
Signal-Log channel ProducerDongle dongle.log
Signal-Log - stdout
Signal-Log Nowhere x.log
Signal-Log Consumer:3 x.log
List-Signal-Log
Proceed-Until 1002
Close-Signal-Log
2
List-Signal-Log
Close-Signal-Log 5
Exit
