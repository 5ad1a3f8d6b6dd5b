

Exit
