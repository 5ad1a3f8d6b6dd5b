// The "SymbolTable" command: the static symbol tree written as an indented list, one line per node.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// The offset a component node of a struct, choice or union sort carries when it is a bit field.
constexpr std::int32_t xBitFieldComponentOffset = 0xFFFF;

// True for the second node of a channel, signal route or gate pair: the direction stored after its twin.
// A node without a twin is the only one of its kind, never a second.
bool IsSecondOfPair(const xSymbolNode* node);

// Lists the node with its subtree at depth (two blanks per level), then its following siblings at the
// same depth; nothing for no node. The root writes no line itself, so depth -1 lists its children at 0.
void ListSymbolTable(xSymbolNode* node, int depth);

// Lists one node with its subtree only, its siblings left out.
void ListSymbolNode(xSymbolNode* node, int depth);

// "SymbolTable" [sort name]: the whole table, or one sort with its literals, components and operators.
xCommandOutcome CmdSymbolTable(const xCommandNode* command, const char* word);
