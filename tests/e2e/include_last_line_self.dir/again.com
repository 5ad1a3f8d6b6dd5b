List-MSC-Log
Include-File again.com
