Include-File self.com
List-MSC-Log
