Next-Transition
Next-Transition
Now
Proceed-Until 999
Next-Transition
Next-Transition
Next-Transition
Now
Exit
