Set-Trace 6
Proceed-Until 1001
Now
Exit
