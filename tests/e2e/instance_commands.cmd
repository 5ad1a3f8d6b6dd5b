Create Producer null ()
Examine-PId (Producer:2)
Create Producer Io
Examine-PId (Producer:3)
Examine-PId (Io)
Create null
Stop Producer:1
Stop Nobody
Set-Scope Io
Stop Io
Set-Scope Producer:2
Nextstate SiDLing
Nextstate
-
Set-Trace 0
Rearrange-Ready-Queue 2 1
Rearrange-Ready-Queue 3 3
Next-Transition
Scope
Exit
