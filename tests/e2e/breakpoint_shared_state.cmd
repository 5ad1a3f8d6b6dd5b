Breakpoint-Transition - - - <<Block Producers/Process Producer>> SiDLing - - - - -
Breakpoint-Transition Producer2 - - SiDLing - - - - -
Save-Breakpoints shared_state.com
Remove-All-Breakpoints
Include-File shared_state.com
List-Breakpoints
Exit
