// The package "Predefined": its sort nodes, the Boolean literals, start-up insertion, range tests and syntype checks.
#pragma once

#include <cstdint>

#include "runtime/kernel/symbols.h"
#include "runtime/values/sort_descriptors.h"

// The package node (kind xPackageEC, under SymbolTableRoot) and its children, in listing order.
extern xSymbolNode xPredefinedPackage;
extern xSortNode xBooleanSortNode;
extern xLiteralNode xFalseLiteral;
extern xLiteralNode xTrueLiteral;
extern xSortNode xBitSortNode;
extern xSortNode xBitStringSortNode;
extern xSortNode xCharacterSortNode;
extern xSortNode xCharstringSortNode;
extern xSortNode xDurationSortNode;
extern xSortNode xIA5StringSortNode;
extern xSortNode xIntegerSortNode;
extern xSortNode xNaturalSortNode;
extern xSortNode xNullSortNode;
extern xSortNode xNumericStringSortNode;
extern xSortNode xObjectIdentifierSortNode;
extern xSortNode xOctetSortNode;
extern xSortNode xOctetStringSortNode;
extern xSortNode xPIdSortNode;
extern xSortNode xPrintableStringSortNode;
extern xSortNode xRealSortNode;
extern xSortNode xTimeSortNode;
extern xSortNode xVisibleStringSortNode;

// Inserts the package and its nodes as last children, in listing order, links each predefined descriptor
// to its node, and takes the character classification from the user's locale. Called once at start-up,
// after the environment process exists and before the system's own symbols.
void InitPredefinedSymbols();
// The package's descriptors name no node and no scope again, as before InitPredefinedSymbols: done when the
// symbol table is dropped, so that no descriptor keeps a node that the next tree may not hold.
void ForgetPredefinedSymbols();

// Range tests (address of a value): 1 in range, 0 outside. The empty string is in range for every string test.
int TestNatural(void* value);
int TestIA5String(void* value);
int TestNumericString(void* value);
int TestPrintableString(void* value);
int TestVisibleString(void* value);

// Syntype checks: report a value outside the syntype (as an assignment or as an index) and answer it
// unchanged, so the out-of-range value is still used.
std::int32_t CheckNaturalAssignment(std::int32_t value);
std::int32_t CheckNaturalIndex(std::int32_t value);
xCharstringValue CheckIA5StringAssignment(xCharstringValue value);
xCharstringValue CheckIA5StringIndex(xCharstringValue value);
xCharstringValue CheckNumericStringAssignment(xCharstringValue value);
xCharstringValue CheckNumericStringIndex(xCharstringValue value);
xCharstringValue CheckPrintableStringAssignment(xCharstringValue value);
xCharstringValue CheckPrintableStringIndex(xCharstringValue value);
xCharstringValue CheckVisibleStringAssignment(xCharstringValue value);
xCharstringValue CheckVisibleStringIndex(xCharstringValue value);
