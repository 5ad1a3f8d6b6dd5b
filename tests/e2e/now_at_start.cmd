Now
Exit
