Set-Trace 0
Log-On 'q.log'
Now
Log-Off
Command-Log-On 'c.com'
Now
Command-Log-Off
Include-File 'x.com'
Include-File "x.com"
Start-Batch-MSC-Log 0 'm.mpr'
List-MSC-Log
Stop-MSC-Log
Signal-Log Io 's.log'
List-Signal-Log
Close-Signal-Log 1
Breakpoint-Output approveRead - - - - - -
Save-Breakpoints 'b.com'
Define-At-Delay 137 4
Save-Delay 'd.com'
Print-Coverage-Table 'v.cov'
Save-State 'z.sta'
Restore-State 'z.sta'
Include-File 'c.com'
Include-File 'b.com'
Include-File 'd.com'
Cd '/'
Cd '/tmp'
Exit
