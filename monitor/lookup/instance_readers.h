// Reading a process instance, a service instance or a unit with an optional instance number by name.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// The newest active instance of a process (the list runs newest first); null when it has none.
xProcessInstance* FirstActiveInstance(xSymbolNode* process);
// The active instance with the instance number; null when none is active with it.
xProcessInstance* FindActiveInstance(xSymbolNode* process, std::int32_t number);

// A process name, then ":" and an instance number unless the process has exactly one active instance.
// The process node is handed back through process (the "null" process answers no instance). Null after
// "No active instance\n", "Illegal instance number\n" or "Instance with specified number is not active\n".
xProcessInstance* ReadProcessInstance(const char* prompt, xSymbolNode** process, xSymbolNode* context);

// A service of the instance's process (a default allowed); the instance's service instance of it.
xServiceInstance* ReadServiceInstance(const char* prompt, xSymbolNode** service, xProcessInstance* instance,
                                      int* defaulted);

// The unit of the trace-level and signal-log commands, after the prompt "Unit name : ": "-" or a number
// (left in the input) chooses the root, which stands for the whole system and for the defaults; else an
// optional keyword "system", "block", "process", "channel" or "signalroute" and a name (channels and
// routes only with the keyword unless allowChannels), and after a process ":" and an instance number
// choose that instance (unit keeps the process). Nothing chosen: both null, the reason printed.
void ReadUnitAndInstance(int allowChannels, xSymbolNode** unit, xProcessInstance** instance);

// Fills the value reader's link for PIds typed by name ("Io:1", "null", "env"); the monitor's install calls
// it once.
void InstallInstanceReaders();
