@;@
@ ; Exit
