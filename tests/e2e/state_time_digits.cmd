Restore-State digits.sta
Save-State saved.sta
Restore-State saved.sta
Save-State again.sta
Restore-State again.sta
List-Timer
Set-Trace 3
Go
Go
Now
Exit
