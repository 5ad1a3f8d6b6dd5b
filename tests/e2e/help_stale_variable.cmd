Help
News
Help Next-Transition
Exit
