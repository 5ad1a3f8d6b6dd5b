xSet Now 5
xSet RestoreDone
Set-Trace 0
Restore-State cut.sta
Restore-State missing.sta
Restore-State nul_comment.sta
Step-Symbol
Restore-State cut.sta
Next-Transition
Restore-State corrupt.sta
xSet RestoreDone
List-Ready-Queue
Set-Trace 3
Next-Transition
Next-Transition
Exit
