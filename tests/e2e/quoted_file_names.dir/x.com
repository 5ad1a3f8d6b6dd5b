Show-Versions
