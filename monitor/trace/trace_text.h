// Texts and nodes that the trace and the monitor share.
#pragma once

#include "runtime/kernel/symbols.h"

// The system node of a unit: the first system above the node; for the root, a node without
// a parent or null, the simulated system (the first system child of the root). Null when
// no system is inserted.
xSymbolNode* FindSystemNode(xSymbolNode* node);
