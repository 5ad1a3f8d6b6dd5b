Help
Help Next-T
News
Help Start-UI
Help xSet
Exit
