Set-Trace 0
Next-Transition
Output-To requestWrite (1, 2, null) Io
Output-Via approveWrite
Output-From-Env
Output-Internal approveWrite Producer Io
Output-Internal requestWrite (7, , null) Io Producer
Output-Internal requestRead (3) Io null
List-Input-Port (Io)
Output-Internal <<Block Producers/Process Producer>> walkingTime Producer Producer
List-Input-Port (Producer)
List-Timer
Output-None Io
Output-Internal approveWrite Consumer Io
Exit
