List-Timer
Set-Trace - 0
Next-Transition
Next-Transition
List-Timer
List-Process Producer2
Exit
