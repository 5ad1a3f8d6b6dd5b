Print-Paths
Exit
