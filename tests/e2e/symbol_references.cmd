Show-Next-Symbol
Show-Previous-Symbol
Exit
