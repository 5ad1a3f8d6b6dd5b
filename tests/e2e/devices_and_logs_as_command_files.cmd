Include-File /dev/zero
Restore-State /dev/zero
Restore-State /dev/full
Include-File /dev/full
Log-On f1.com
Include-File f1.com
Command-Log-On c1.com
Include-File c1.com
Restore-State c1.com
Log-Off
Command-Log-Off
Exit
