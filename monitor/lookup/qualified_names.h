// Names written so that they are unique: the path of enclosing units between "<<" and ">>" where a name alone is not.
#pragma once

#include <string_view>

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// The node's name, preceded by its path and a blank when the name alone does not say which node it is
// (never for states, timers, variables, formal parameters and literals). The text lives in a buffer that
// the next call reuses: print it before asking for another.
const char* QualifiedSymbolName(xSymbolNode* node);
// The same text with its length; the node's own name where it needs no path, so nothing is copied. A
// qualified text lives in the reused buffer, as above.
std::string_view QualifiedSymbolNameView(xSymbolNode* node);

// "<<" path ">>" of the units enclosing the node; nothing for a node directly under the root. key picks
// the block instance of blocks with several instances.
void AppendSymbolPath(xTextBuffer buffer, xSymbolNode* node, int key);
// One level of a path ("Block Producers", "Process Producer" ...) after the levels above it; "/" follows
// every level but the last.
void AppendPathLevel(xTextBuffer buffer, xSymbolNode* node, int last, int key);

// True when the node's name needs a path: another node of its kind has the same name, letter case ignored
// (typed names ignore case, so such names are ambiguous), or it is a process of a multi-instance block.
// Answered from an index of the whole tree, built on the first question and kept until
// ForgetNameUniqueness.
bool IsNameNotUnique(xSymbolNode* node);
// True when R or a node below it is another node of the node's kind with its name (letter case ignored); the
// twin direction of a channel, signal route or gate is no namesake. Walks the subtree.
bool HasNamesake(xSymbolNode* node, xSymbolNode* R);

// The frame's procedure as "name:depth", depth counting the frames of the same procedure below it on the
// call chain, the frame itself included. Reused buffer, as QualifiedSymbolName.
const char* StackedEntryName(xProcedureInstance* frame);

// For the value writer: the path of the instance's process and a blank, when the process name alone is
// not unique; nothing otherwise.
void AppendProcessQualifier(xTextBuffer buffer, xProcessInstance* instance);

// The symbol tree is rebuilt at start-up: the uniqueness index is built afresh on the next question.
void ForgetNameUniqueness();
// Forgets the index and frees the reused name buffers.
void ResetQualifiedNames();
