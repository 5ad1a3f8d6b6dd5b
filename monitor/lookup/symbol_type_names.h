// The display names of the diagram-symbol kinds: how a symbol is described to the user.
#pragma once

// The kind as a symbol is described in delay, coverage and breakpoint texts: the statement kinds of a task
// show as "TASK", the decision kinds as "DECISION", the value-returning calls as their call kind; any other
// kind shows its own name. "" for a number outside 0..35.
const char* SymbolTypeDisplayName(int type);
