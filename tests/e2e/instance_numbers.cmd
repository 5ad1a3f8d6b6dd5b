Set-Trace Io:- 2
Set-Trace Io:2 2
Set-Trace Io:x 2
Set-Trace Io:0 2
Set-Trace Io:99999999999 2
Set-Trace Io:?
1 4
Set-Trace Producers:1 2
List-Trace-Values
Exit
