Show-Versions
Display-Array-With-Index $1
Define-Integer-Output-Mode $2
Define-Integer-Output-Mode $3
