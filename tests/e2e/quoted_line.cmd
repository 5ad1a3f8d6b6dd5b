'Exit' and more
"Exit"
(Exit)
Exit
