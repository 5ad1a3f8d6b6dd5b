Set-Trace 0
Proceed-Until 1100
Output-Internal <<Block Producers/Process Producer3>> walkingTime Producer3:1 null
List-Timer
List-Input-Port (Producer3:1)
Set-Trace Producer3 2
Proceed-Until 4000
Exit
