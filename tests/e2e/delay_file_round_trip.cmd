@
Define-At-Delay 137 4
Save-Delay d.com
Remove-Delay 137
Define-Delay 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9
Include-File d.com
List-Delay
Exit
