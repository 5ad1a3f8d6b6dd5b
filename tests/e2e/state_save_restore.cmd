Set-Trace 0
Proceed-Until 1100
Stop Consumer10
Create Producer null
Next-Transition
Next-Transition
Save-State saved.sta
Restore-State saved.sta
Save-State again.sta
List-Ready-Queue
List-Timer
Set-Trace 3
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Next-Transition
Exit
