// REF address texts: a Ref, Own or Oref target inside a live instance's records named by record, owner and offset.
#pragma once

#include <cstdint>

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/symbols.h"

// Appends "Ref Process %s %x", "Ref Signal %s %x", "Ref Procedure %s %x", "Ref ProcedureSignal %s %s %x",
// "Ref Service %x" or "Ref ServiceSignal %s %x" for an address inside a record of an active instance of a
// process below node (the node's own process children first, then each child's subtree) and answers 1;
// answers 0, appending nothing, for any other address.
int WriteRefAddress(xTextBuffer buffer, void* address, xSymbolNode* node);
// The same over the whole symbol tree, in the form of the value writer's link.
int WriteRefAddressInSystem(xTextBuffer buffer, void* address);

// True when the address lies inside a record of an active instance (instance data, procedure frames,
// services, kept reply signals).
bool IsInInstanceRecords(const void* address);

// Reads the text after the word "Ref": entity, owner and offset. The address, or null when the text names
// no place (an offset at or beyond the record's size is refused with a message).
void* ReadRefAddress();
