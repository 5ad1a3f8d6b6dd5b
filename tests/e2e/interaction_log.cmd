Log-Off
Log-On
first.log
Log-On
Show-Versions
Log-Off
Log-Off
Log-On
SDL-Value-Notation
Log-Off
Log-On xNoEcho.log
Show-Versions
Log-Off
List-MSC-Log
Command-Log-On cmds.com
Command-Log-On
ASN1-Value-Notation
Command-Log-Off
Command-Log-Off
Exit
