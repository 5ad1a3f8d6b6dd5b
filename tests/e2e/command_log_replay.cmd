Set-Trace 0
Save-State start.sta
Command-Log-On session.com
Include-File a.com
Next-Transition
Command-Log-Off
List-Process Producer
Restore-State start.sta
Include-File session.com
List-Process Producer
Exit
