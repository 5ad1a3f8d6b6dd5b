@
List-Delay
Define-Delay 1 2 3
4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36
Define-At-Delay #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),122(60,35),1,1) 5
Define-At-Delay #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),122(60,35),1,1)
7
Define-At-Delay 137 -99
Define-At-Delay #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),122(60,35),1
Save-Delay delays.com
Remove-Delay 137
Remove-Delay #ZYTREF(SDL,C:\temp\TRIALBOXKELMOR7\Io.spr(1),122(60,35),1,1)
Remove-Delay 137
List-Delay
Exit
