// What the value reader asks of the monitor: prompted reads, instance and signal lookups, the scope's units.
#pragma once

#include "runtime/instances.h"
#include "runtime/lexer.h"
#include "runtime/symbols.h"

// The run-time never calls the monitor: the monitor installs its functions here. Every entry has a
// stand-alone default, so values can be read (and are tested) with no monitor at all.
struct xReaderLinks {
    // A token read with a prompt: at a used-up line the prompt is printed (not while a command file is
    // read) and the next line read; "?" prints the hint (the prompt when there is none) and skips the line.
    // Default: that rule without the monitor's listings.
    xToken (*readPromptedToken)(const char* prompt, const char* hint, char* text);
    // A process instance named by process name and instance number, "null" or "env": 1 with *pid set, or
    // 0 after the lookup's message. Default: only "null" and "env" are known.
    int (*readProcessInstance)(const char* prompt, xPId* pid);
    // A procedure frame of the scope instance, named by procedure name, ":" and call number; null after the
    // lookup's message. Default: null.
    xProcedureInstance* (*readProcedureInstance)();
    // A signal of the remote-procedure kind read with the prompt; null after the lookup's message.
    // Default: null.
    xSignalDefNode* (*readRpcSignal)(const char* prompt);
    // The process instance and the service instance of the monitor's scope; null when there is none.
    // Default: null.
    xProcessInstance* (*scopeProcess)();
    xServiceInstance* (*scopeService)();
    // The frame's procedure as "name:depth" for REF address texts; null when it cannot be named, and the
    // frame's data is then written by value. Default: null.
    const char* (*stackedEntryName)(xProcedureInstance* frame);
    // The identity standing for another simulator's PId in the bus form "node serial"; null when such PIds
    // cannot be represented here. Default: null.
    xLocalPId* (*foreignIdentity)(std::int32_t node, std::uint32_t serial);
};

extern xReaderLinks ReaderLinks;

// Puts every link back to its stand-alone default.
void ResetReaderLinks();
