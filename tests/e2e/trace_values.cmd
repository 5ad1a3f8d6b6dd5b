List-Trace-Values
List-MSC-Trace-Values
Set-Trace Io 3
Set-Trace block Producers 7
Set-Trace system Quorvex 2
Set-Trace Consumer:1 5
Set-Trace 6
List-Trace-Values
Set-MSC-Trace QuorvexBlock 3
Set-MSC-Trace Io:1 0
List-MSC-Trace-Values
Reset-Trace Io
Reset-Trace Consumer:1
Reset-Trace -
Reset-MSC-Trace -
List-Trace-Values
List-MSC-Trace-Values
Exit
