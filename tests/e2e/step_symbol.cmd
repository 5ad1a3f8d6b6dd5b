Proceed-Until 1000
Next-Transition
Next-Transition
Next-Transition
Step-Symbol 3
Now
Next-Transition
Exit
