Set-Trace 0
Examine-Timer-Instance
Next-Transition
Next-Transition
Set-Scope Producer
Set-Timer walkingTime 0
Set-Scope Producer2
Set-Timer walkingTime 0
List-Timer
Examine-Timer-Instance 2
Next-Transition
Next-Transition
Rearrange-Ready-Queue 20 1
Rearrange-Ready-Queue 21 2
Next-Transition
Next-Transition
Set-Scope Io
Examine-Signal-Instance 1
Examine-Signal-Instance 2
Rearrange-Input-Port 1 2
Examine-Signal-Instance 1
Remove-Signal-Instance 2
Examine-Signal-Instance
Rearrange-Input-Port
Set-Timer walkingTime 5
Set-Scope Producer
Examine-Signal-Instance
Reset-Timer walkingTime
Set-Timer walkingTime 5
Examine-Timer-Instance 1
Reset-Timer walkingTime
Examine-Timer-Instance
Exit
