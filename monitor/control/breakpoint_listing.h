// Showing the breakpoints: the entry printers of List-Breakpoints and Show-Breakpoint, and the breakpoint file.
#pragma once

#include "monitor/control/breakpoints.h"

#include <cstdio>

// Each printer starts with "\n%d\n", the entry's number, then prints one line per field.
void PrintSymbolBreakpoint(int number, const xSymbolBreakpoint* entry);
void PrintVariableBreakpoint(int number, const xVariableBreakpoint* entry);
void PrintTransitionBreakpoint(int number, const xTransitionBreakpoint* entry);
void PrintOutputBreakpoint(int number, const xOutputBreakpoint* entry);

// Every entry in the common numbering.
void ListBreakpoints();

// The first lines of "New breakpoint at" and of the symbol breakpoint printer: the unit's kind and name and
// the symbol type; labelWidth pads the labels "Object" and "Symbol type".
void PrintSymbolObject(const xSymbolBreakpoint* entry, int labelWidth);

// One command line per entry, in the common order, that defines the entry again when the file is run
// with Include-File; "any" and a missing command are written as "-". A variable line names only the
// variable, and a countdown starts afresh.
void WriteBreakpointFile(std::FILE* file);
