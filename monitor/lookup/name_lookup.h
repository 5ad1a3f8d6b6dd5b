// Finding a typed name in the symbol tree: search by scope and kind mask, visibility, "<<" ">>" paths, candidate lists.
#pragma once

#include "runtime/kernel/symbols.h"
#include "runtime/notation/lexer.h"

#include <cstdint>

// The kinds a lookup accepts: kind k is bit k.
using xLookupMask = std::uint32_t;
constexpr xLookupMask MaskOf(xSymbolKind kind) { return xLookupMask{1} << kind; }
constexpr bool MaskHas(xLookupMask mask, xSymbolKind kind) { return (mask & MaskOf(kind)) != 0; }

// Numbers are those callers test: 0 found, 1 ambiguous, 2 not found.
enum class xLookupStatus : std::int32_t {
    Found = 0,
    Ambiguous = 1,
    NotFound = 2,
};

// The outcome of a search: the node held and how sure it is.
struct xLookupResult {
    xSymbolNode* node = nullptr;
    xLookupStatus status = xLookupStatus::NotFound;
};

// True when the candidate may be found with the mask in the context: the environment process as context
// admits only the channels, routes and signals that meet the environment; a signal as context admits
// the connections that carry it from the environment and the processes that can receive it.
bool IsNameVisible(xSymbolNode* candidate, xLookupMask mask, xSymbolNode* context);

// The direct children of the scope only. A full match ends the search; a second abbreviation makes it
// ambiguous. Implicit states are never found.
xLookupResult SearchScopeLevel(const char* text, xSymbolNode* scope, xLookupMask mask, xSymbolNode* context);

// The scope's whole subtree: an exact name beats abbreviations, and a name must be unique among the
// candidates of its rank. States and timers of an instantiated process or service are those of its type;
// a type's own timers win over its parent type's, which are searched only when the type has none of the
// name.
xLookupResult SearchScope(const char* text, xSymbolNode* scope, xLookupMask mask, xSymbolNode* context);

// Resolves the token just read (its text in text, which holds kTokenTextSize characters and is reused for
// the tokens that follow): "null" and "env" for processes, a path between "<<" and ">>" or after path
// keywords ("block Producers / process Producer"), then the name in the scope reached. Prints "No name
// found\n", "Name was ambiguous: %s\n" or "Name was not found: %s\n" and answers null when it fails.
xSymbolNode* ResolveQualifiedName(xToken token, char* text, xLookupMask mask, xSymbolNode* scope, xSymbolNode* context);

// Prints every name the same lookup could find, each followed by a blank, with its path where the name
// alone is not unique and, when withKind, its kind first.
void ListNameCandidates(xLookupMask mask, xSymbolNode* scope, xSymbolNode* context, int withKind);
void PrintNameCandidate(xSymbolNode* node, int withKind);
