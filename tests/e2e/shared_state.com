Breakpoint-Transition - - - <<Block Producers/Process Producer>> SiDLing - - - - -
Breakpoint-Transition Producer2 - - SiDLing - - - - -
