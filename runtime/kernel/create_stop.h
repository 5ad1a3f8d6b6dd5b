// SDL create and stop: instance limits, start-up signals, and what a stop removes.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// Creates an instance of node in block instance `block` and sends it the start-up record (whose sender is
// the creating instance, NULL for a static instance); takes the record over. Beyond the node's
// maxInstances (unless xKernel.xMonitorCreateFlag is set) a create by an instance leaves the creator's
// Offspring NULL, and a static create prints the create error.
void CreateProcessInstance(xSignalRecord* startup, xProcessNode* node, std::int32_t block);
// The error printed when the static instances outnumber maxInstances.
void ReportCreateError(xProcessNode* node);
// Live instances of node in block instance `block`.
std::int32_t CountInstancesInBlock(xProcessNode* node, std::int32_t block);
// SDL stop of the instance's active service, or of the whole instance when it has no service left: its
// signals and timers are discarded and old PIds of it no longer reach the record.
void StopProcessInstance(xProcessInstance* instance);
