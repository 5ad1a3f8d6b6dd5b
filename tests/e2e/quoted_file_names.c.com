Now
Command-Log-Off
