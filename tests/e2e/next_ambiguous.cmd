Next
Next-T
Exit
