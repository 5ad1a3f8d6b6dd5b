Set-Trace 1
Proceed-Until 1001
Now
Exit
