Set-Trace 0
Proceed-Until 10
Now
Set-Scope Producer:1
Assign-Value someTime -100
Examine-Variable someTime
Save-State negative.sta
Restore-State negative.sta
Set-Scope Producer:1
Examine-Variable someTime
Save-State again.sta
Restore-State again.sta
Set-Scope Producer:1
Examine-Variable someTime
Exit
