SymbolTable
SymbolTable Integer
SymbolTable ?
Boolean
SymbolTable Nothing
Exit
