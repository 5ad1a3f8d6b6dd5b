// SDL output: delivery of signal records into input ports and the ready queue.
#pragma once

#include "runtime/instances.h"
#include "runtime/symbols.h"

// Takes the record over: delivers it to its receiver's input port, or frees it when nobody can take it.
// via: null-terminated array of channel, route or gate nodes, or null.
void OutputSignal(xSignalRecord* signal, xSymbolNode** via);
// Links the signal at the tail of the instance's port and keeps the node's largest port length.
void AppendToInputPort(xProcessInstance* instance, xSignalRecord* signal);
// Behind every instance of equal or higher priority; with notAhead never before the running instance.
void InsertInReadyQueue(xProcessInstance* instance, int notAhead);
