Cd /
Cd -
Cd tmp
Cd /no/such/directory
Cd
"/"
Cd [
Exit
