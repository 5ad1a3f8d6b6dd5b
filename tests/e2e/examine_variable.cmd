Set-Trace 0
Next-Transition
Examine-Variable (Producer) myID
Examine-Variable (Producer)
-
Examine-Variable (Producer) parent
Examine-Variable (Producer) self
Examine-Variable (Producer) ?
numberT
Examine-Variable (Producer) nosuch
Examine-Variable (Io) writePID
Examine-Variable (Consumer) theseTimes
Examine-Variable myID
Examine-Variable (null) myID
Exit
