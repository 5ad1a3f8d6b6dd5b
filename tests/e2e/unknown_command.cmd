Blah
Start-UI
xSet2
'
Exit
