// Storage of the per-symbol hooks' state and of the words a quiet symbol reads.
#include "runtime/symbol_position.h"

xSymbolHookState SymbolHook;
xQuietSymbolWords xQuietSymbols;
