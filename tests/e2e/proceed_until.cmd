Proceed-Until 10
Now
Proceed-Until 5
Now
Exit
