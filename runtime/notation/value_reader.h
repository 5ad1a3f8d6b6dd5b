// The value reader: a value of any sort read from the command lexer in the SDL, ASN.1 or test-tool notation.
#pragma once

#include <cstdint>

#include "runtime/host/pointer_list.h"
#include "runtime/values/sort_descriptors.h"

// Values nested deeper than this (components, elements, referenced data) are refused with
// "Value nested too deeply\n", so no typed text can exhaust the stack. As deep as the writer writes in full.
constexpr int kMaxReadNesting = 2000;

// The reader's program-wide state.
struct xValueReaderState {
    // The data blocks made by "new" in the current outermost value (during a state restore: in the whole
    // file); "old N" names entry N - 1. A block whose data failed to read stays as a null entry, so the
    // numbers of the blocks after it keep matching the text.
    xPointerList ReadRefs;
    // Every block made by "new" for a Ref or Oref value: no owner ever frees one, and an address typed
    // later may name it as data the program holds.
    xPointerList RefBlocks;
    int readDepth;  // ReadValue calls in progress
    int nesting;    // ReadValueOfSort calls in progress
    // A failed nested read has been summed up ("Illegal value" and the like) in the current outermost
    // read: the rules around it fail without repeating it.
    bool failureSummed;
};
extern xValueReaderState ValueReader;

// Frees ReadRefs and the list of Ref blocks (not the blocks); back to the state before the first read.
void ResetValueReader();

// Results of ReadComponentValue.
constexpr int xComponentFailed = 0;
constexpr int xComponentRead = 1;
constexpr int xComponentListEnd = 2;  // the next token closes a list; it is left in the input
constexpr int xComponentSkipped = 3;  // a "," or the end of the input came instead of a value

// 1 when a value was read into the area, 0 otherwise (a message has been printed, except for the few
// forms that fail silently). A failed read may leave the area partly written.
int ReadValue(void* value, const xSortDescriptor* sort);
// The reader proper, for nested values.
int ReadValueOfSort(void* value, const xSortDescriptor* sort);
// A struct component, list element or signal parameter; "??" shows the area's current value first.
int ReadComponentValue(const xSortDescriptor* sort, const char* prompt, void* value);
// Ends the "old N" numbering; the state restore calls it when the state file is done.
void FreeReadRefs();

// The Charstring rule into a Charstring value; the Bit_String and Octet_String rules into an
// xBitStringValue; the HEX form of any value. text is a token buffer of kTokenTextSize characters.
int ReadCharstringValue(void* value);
int ReadBitStringValue(void* value, char* text);
int ReadOctetStringValue(void* value, char* text);
int ReadHexValue(void* value, const xSortDescriptor* sort, char* text);
// 0..15 for "0"-"9", "A"-"F", "a"-"f"; 255 for any other character.
int HexDigitValue(char c);

// Name matching of typed names. CompareNamePrefix compares the first n characters, letters a-z counting
// as capitals: 0 when they agree, else -1 or 1. FindNameByPrefix matches a literal name case-sensitively
// as a prefix; an exact name wins over later prefixes and over one earlier prefix: the index, -1 when
// nothing matched, -2 when the name is ambiguous.
int CompareNamePrefix(const char* text, const char* name, std::size_t n);
int FindNameByPrefix(const char* text, const xEnumLiteral* table, int count);
