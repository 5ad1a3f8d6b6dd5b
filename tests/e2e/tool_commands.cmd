Show-C-Line-Number
Next-Transition
Show-C-Line-Number
GR-Conversion
"/diagrams"
"/home/me/diagrams"
GR-Conversion -
GR-Conversion "/x" (
GR-Conversion "" -
GR-Conversion "" "/y"
Start-SDL-Env
Exit
