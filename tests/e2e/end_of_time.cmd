Restore-State near_end.sta
Set-Trace - 3
Proceed-Until 2147483000
Now
Go
Go
Go
Now
Proceed-Until 2147483100
Now
Go
Proceed-Until 2147483647
Proceed-To-Timer
Now
List-Timer
Exit
