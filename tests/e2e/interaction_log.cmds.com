Command-Log-On
ASN1-Value-Notation
Command-Log-Off
