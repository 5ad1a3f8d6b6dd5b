@
@
Exit
