Set-Trace 0
Log-On session.log
Now
Log-Off
Save-State saved.sta
Log-On
Now
Log-Off
Restore-State saved.sta
List-Ready-Queue
Exit
