ÿ
Exit
