Set-Trace 0
Next-Transition
Assign-Value (Producer) myID 42
Examine-Variable (Producer) myID
Assign-Value (Producer) numberToWrite
??
7
Assign-Value (Producer) myID 99999999999
Assign-Value (Producer) someTime 2.5
Assign-Value (Producer) sender null
Assign-Value (Producer) offspring nosuch
Assign-Value (Producer) self
Assign-Value (Producer) -
Examine-Variable (Producer) -
Exit
