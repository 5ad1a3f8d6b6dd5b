Scope
Stack
Up
Down
Examine-PId
Set-Scope Consumer5
Stack
Set-Scope Nobody
Set-Trace 0
Next-Transition
Scope
Stack
Set-Scope Io
Examine-PId (Producer)
Scope
Exit
