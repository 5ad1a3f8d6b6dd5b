Include-File again.com
Exit
