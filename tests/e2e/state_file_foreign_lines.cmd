Set-Trace 0
Restore-State with_exit.sta
Restore-State other_system.sta
List-Ready-Queue
Exit
