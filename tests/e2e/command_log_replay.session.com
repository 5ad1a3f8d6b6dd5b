Include-File a.com
Next-Transition
Command-Log-Off
