// The per-symbol hooks of the transition functions: where the simulation is, symbol coverage, delays, the stop test.
#pragma once

#include <cstdint>

#include "monitor/control/symbol_hook_links.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/symbols.h"

// The monitor's work before symbol n of a transition, once the kernel has noted and counted it: delays, the
// stop test and the GR trace. 1 when the transition function must return at once (it resumes at n later,
// without entering n again), else 0.
int EnterSymbol(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber, int newSymbol);
// Performance simulation: advances Now by the delays of symbol n of the running unit (n = -1: its resume
// point). Nothing while performance simulation is off.
void AddSymbolDelay(int symbolNumber, int newSymbol);
