Set-Trace 3
Proceed-Until 1001
Now
Exit
