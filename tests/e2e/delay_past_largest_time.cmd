Define-Delay 2147483647 [
Performance-Simulation on
Set-Trace 3
Next-Transition
Next-Transition
Now
Exit
