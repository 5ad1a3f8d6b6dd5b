Restore-State nothing_left.sta
List-Ready-Queue
List-Timer
Proceed-Until 2147483647
Now
Proceed-Until 2147483647
Now
Exit
