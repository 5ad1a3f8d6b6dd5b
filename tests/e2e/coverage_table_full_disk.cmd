Print-Coverage-Table /dev/full
Exit
