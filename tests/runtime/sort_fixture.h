// Test sorts of every descriptor kind, with their value records, laid out with offsetof.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/values/sort_descriptors.h"

namespace fixture {

// ---- Values ----

// Enumerations: Color {red, green, blue} in 4 bytes, Size {small, large} in 1 byte.
enum FxColor : std::int32_t { red = 0, green = 1, blue = 2 };

// A struct with a mandatory string, an optional Integer and an optional string (each with a Present
// flag), and an Integer whose default is 7.
struct FxRecord {
    xCharstringValue name;
    std::int32_t count;
    std::int32_t countPresent;
    xCharstringValue note;
    std::int32_t notePresent;
    std::int32_t level;
};
constexpr std::int32_t fxRecordLevelDefault = 7;

// A struct with two bit fields (low 3 bits and high 5 bits of `bits`) between two Integers.
struct FxBits {
    std::int32_t first;
    unsigned char bits;
    std::int32_t last;
};

// Union with a one-byte tag and choice with a four-byte tag: alternative 0 Integer, 1 Charstring.
union FxAlternative {
    std::int32_t number;
    xCharstringValue text;
};
struct FxUnion {
    unsigned char tag;
    FxAlternative alternative;
};
struct FxChoice {
    std::int32_t tag;
    FxAlternative alternative;
};

// Powerset of 0..39 as a bit set.
struct FxPowerSet {
    xPowerSetWord words[2];
};

// Nodes: Integer list powerset, Charstring bag, Charstring String.
struct FxIntegerNode {
    xListNode* next;
    std::int32_t element;
};
struct FxTextBagNode {
    xListNode* next;
    std::int32_t count;
    xCharstringValue element;
};
struct FxTextNode {
    xListNode* next;
    xCharstringValue element;
};

// String of Charstring with upper size 2.
struct FxLString {
    std::int32_t length;
    xCharstringValue elements[2];
};

// String of Integer with upper size 4.
struct FxIntegerLString {
    std::int32_t length;
    std::int32_t elements[4];
};

// Powerset of -5..4 as a bit set.
struct FxOffsetPowerSet {
    xPowerSetWord words[1];
};

// Array (1:10) of Integer; array (0:2) of Charstring.
struct FxIntegerArray {
    std::int32_t elements[10];
};
struct FxTextArray {
    xCharstringValue elements[3];
};

// General array Integer -> Charstring.
struct FxTextEntry {
    xGeneralArrayEntry* next;
    std::int32_t key;
    xCharstringValue value;
};
struct FxGeneralArray {
    xGeneralArrayEntry* first;
    xGeneralArrayEntry* last;
    std::int32_t isHeld;
    xCharstringValue defaultValue;
};

// A link of an Own chain: struct { next Own Link; payload Integer; label Charstring }.
struct FxLink {
    xRefValue next;
    std::int32_t payload;
    xCharstringValue label;
};

// ---- Descriptors ----

extern const xEnumDescriptor fxColorSort;
extern const xEnumDescriptor fxSizeSort;
extern const xStructDescriptor fxRecordSort;
extern const xStructDescriptor fxBitsSort;
extern const xChoiceDescriptor fxUnionSort;
extern const xChoiceDescriptor fxChoiceSort;
extern const xPowerSetDescriptor fxPowerSetSort;
extern const xListSortDescriptor fxIntegerSetSort;      // xListPowerSet of Integer
extern const xListSortDescriptor fxTextBagSort;         // xBag of Charstring
extern const xListSortDescriptor fxTextStringSort;      // xString of Charstring
extern const xLStringDescriptor fxTextLStringSort;      // xLString of Charstring, upper size 2
extern const xPowerSetDescriptor fxOffsetPowerSetSort;  // -5..4
extern const xListSortDescriptor fxIntegerStringSort;   // xString of Integer
extern const xLStringDescriptor fxIntegerLStringSort;   // xLString of Integer, upper size 4
extern const xArrayDescriptor fxIntegerArraySort;       // 1..10
extern const xArrayDescriptor fxTextArraySort;          // 0..2
extern const xGeneralArrayDescriptor fxGeneralArraySort;
extern const xRefSortDescriptor fxOwnTextSort;  // Own Charstring
extern const xRefSortDescriptor fxOwnLinkSort;  // Own FxLink
extern const xStructDescriptor fxLinkSort;
extern const xRefSortDescriptor fxRefIntegerSort;  // Ref Integer
extern const xSyntypeDescriptor fxSmallIntSort;    // syntype of Integer
extern const xSyntypeDescriptor fxShortTextSort;   // syntype of Charstring
// A sort whose free slot counts its calls, and a syntype of it without slots of its own.
extern const xSortDescriptor fxCountedFreeSort;
extern const xSyntypeDescriptor fxCountedFreeSyntype;
extern int fxCountedFrees;

// ---- Helpers ----

// A new Charstring block with the given marker ("V" held, "T" temporary).
xCharstringValue HeldText(const char* text);
xCharstringValue TemporaryText(const char* text);
// The characters of a Charstring after its marker; "" for null.
std::string TextOf(xCharstringValue value);

}  // namespace fixture
