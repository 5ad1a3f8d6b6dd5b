Include-File args.com on "hex" hex ; Show-Versions
Include-File missing.com
Include-File self.com
Exit
