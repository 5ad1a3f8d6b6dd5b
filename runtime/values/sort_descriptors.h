// Sort descriptors, the value layouts they describe, assignment flags and the predefined descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

// Kind codes: printed in listings and kept in state files, so the numbers are fixed. Codes 147-149 and
// 159-169 name no sort; every generic operation treats such a value as flat bytes.
enum xSortKind : std::int32_t {
    xPredefInteger = 128,
    xPredefReal = 129,
    xPredefNatural = 130,
    xPredefBoolean = 131,
    xPredefCharacter = 132,
    xPredefTime = 133,
    xPredefDuration = 134,
    xPredefPId = 135,
    xPredefCharstring = 136,
    xPredefBit = 137,
    xPredefBitString = 138,
    xPredefOctet = 139,
    xPredefOctetString = 140,
    xPredefIA5String = 141,
    xPredefNumericString = 142,
    xPredefPrintableString = 143,
    xPredefVisibleString = 144,
    xPredefNull = 145,
    xPredefObjectIdentifier = 146,
    xPredefShortInt = 150,
    xPredefLongInt = 151,
    xPredefUnsignedShortInt = 152,
    xPredefUnsignedInt = 153,
    xPredefUnsignedLongInt = 154,
    xPredefFloat = 155,
    xPredefCharPointer = 156,
    xPredefPointer = 157,
    xPredefPointer2 = 158,
    xSyntype = 170,
    xInherits = 171,
    xEnum = 172,
    xStruct = 173,
    xUnion = 174,
    xUnionC = 175,
    xChoice = 176,
    xChoicePresent = 177,
    xPowerSet = 178,
    xListPowerSet = 179,
    xBag = 180,
    xString = 181,
    xLString = 182,
    xArray = 183,
    xCarray = 184,
    xGeneralArray = 185,
    xOwn = 186,
    xOref = 187,
    xRef = 188,
    xUserdef = 189,
    xEmptyType = 190,
    xComBuf = 191,
};

// Bits of xSortDescriptor::flags (only the low byte is tested).
constexpr std::uint32_t xSortHasDynamicParts = 1;
constexpr std::uint32_t xSortDeepEqual = 2;
constexpr std::uint32_t xSortDeepAssign = 4;
constexpr std::uint32_t xSortNeedsInit = 8;

// The flag word of every assignment.
using xAssignFlags = int;
constexpr xAssignFlags xAssignCopy = 1;
constexpr xAssignFlags xAssignCopyIfHeld = 2;
constexpr xAssignFlags xAssignMarkHeld = 8;
constexpr xAssignFlags xAssignFreeOld = 16;
constexpr xAssignFlags xAssignInnerStruct = 32;

struct xSortDescriptor;

// Slots that replace the generic operations for one sort; each may be null.
struct xSortOps {
    void* (*assign)(void* destination, void* source, xAssignFlags flags);
    int (*equal)(void* a, void* b);
    void (*free)(void* value);
    const char* (*write)(void* value);
    int (*read)(void* value);
};

// Common head of every descriptor; the kind says which record follows.
struct xSortDescriptor {
    xSortKind kind;
    std::uint32_t flags;
    std::int32_t size;
    const xSortOps* ops;
    const char* name;
    xSymbolNode* scope;
    xSortNode* sortNode;
};

// xSyntype, xInherits.
struct xSyntypeDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* component;
};

struct xEnumLiteral {
    std::int32_t value;
    const char* name;
};

// xEnum (component: a sort that equality and assignment follow when set), xChoicePresent.
struct xEnumDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* component;
    std::int32_t count;
    const xEnumLiteral* literals;
};

// `extra` of an ordinary struct component: presentOffset 0 means no Present flag.
struct xComponentOptions {
    std::int32_t presentOffset;
    const void* defaultValue;
};

// `extra` of a bit-field component (offset -1).
struct xBitFieldAccess {
    int (*getBits)(const void* structValue);
    void (*setBits)(void* structValue, int bits);
};

constexpr std::int32_t xBitFieldOffset = -1;

struct xStructComponent {
    const xSortDescriptor* sort;
    const char* name;
    std::int32_t offset;
    const void* extra;
};

inline bool IsBitField(const xStructComponent& c) { return c.offset == xBitFieldOffset; }
inline const xComponentOptions* ComponentOptions(const xStructComponent& c)
{
    return IsBitField(c) ? nullptr : static_cast<const xComponentOptions*>(c.extra);
}
// An optional component (one with a Present flag) is present when its flag is set; every other one always is.
inline bool IsComponentPresent(const void* value, const xStructComponent& c)
{
    const xComponentOptions* options = ComponentOptions(c);
    if (options == nullptr || options->presentOffset == 0) return true;
    std::int32_t present;
    std::memcpy(&present, static_cast<const unsigned char*>(value) + options->presentOffset, sizeof present);
    return present != 0;
}
inline const xBitFieldAccess* BitFieldAccess(const xStructComponent& c)
{
    return IsBitField(c) ? static_cast<const xBitFieldAccess*>(c.extra) : nullptr;
}

// xStruct.
struct xStructDescriptor {
    xSortDescriptor head;
    const xStructComponent* components;
    std::int32_t count;
};

struct xChoiceAlternative {
    const xSortDescriptor* sort;
    const char* name;
};

// xUnion, xChoice: the tag at the start, the alternative at alternativeOffset.
struct xChoiceDescriptor {
    xSortDescriptor head;
    const xChoiceAlternative* alternatives;
    std::int32_t count;
    std::int32_t alternativeOffset;
    std::int32_t tagWidth;
    const xSortDescriptor* tagSort;
};

// xUnionC: no stored tag.
struct xUnionCDescriptor {
    xSortDescriptor head;
    const xChoiceAlternative* alternatives;
    std::int32_t count;
};

// xPowerSet: bit (v - lowValue) stands for member v.
struct xPowerSetDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* elementSort;
    std::int32_t cardinality;
    std::int32_t lowValue;
};

// xPredefObjectIdentifier, xListPowerSet, xBag, xString.
struct xListSortDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* elementSort;
    std::int32_t nodeSize;
    std::int32_t elementOffset;
};

// xLString.
struct xLStringDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* elementSort;
    std::int32_t maxLength;
    std::int32_t elementOffset;
};

// xArray, xCarray, xComBuf.
struct xArrayDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* elementSort;
    std::int32_t count;
    const xSortDescriptor* indexSort;
    std::int32_t lowIndex;
};

// xGeneralArray.
struct xGeneralArrayDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* indexSort;
    const xSortDescriptor* componentSort;
    std::int32_t nodeSize;
    std::int32_t keyOffset;
    std::int32_t valueOffset;
    std::int32_t defaultOffset;
};

// xOwn, xOref, xRef.
struct xRefSortDescriptor {
    xSortDescriptor head;
    const xSortDescriptor* elementSort;
};

// A descriptor seen as the record of its kind; the caller vouches for the kind. Every record starts
// with its head, so the conversion is exact.
template <typename Record>
inline const Record* DescriptorAs(const xSortDescriptor* d)
{
    return reinterpret_cast<const Record*>(d);
}

// ---- Value layouts ----

// Charstring family: null is the empty string; else a block of marker, characters, NUL.
using xCharstringValue = char*;
constexpr char xHeldMarker = 'V';
constexpr char xTemporaryMarker = 'T';

// Bit_String and Octet_String: one byte per bit or octet; data null when length is 0.
struct xBitStringValue {
    std::int32_t length;
    std::int32_t isHeld;
    unsigned char* data;
};

// Node of a list value; the element lies at the descriptor's elementOffset.
struct xListNode {
    xListNode* next;
};

// Node head of a bag: the member's count follows the link.
struct xBagNode {
    xListNode* next;
    std::int32_t count;
};

// Object_identifier, xListPowerSet, xBag, xString. For a bag, length is the sum of the counts.
struct xListValue {
    xListNode* first;
    xListNode* last;
    std::int32_t length;
    std::int32_t isHeld;
};

// Node of an Object_identifier.
struct xObjectIdentifierNode {
    xListNode* next;
    std::int32_t element;
};

using xPowerSetWord = std::uint32_t;
inline std::int32_t PowerSetWordCount(std::int32_t cardinality) { return (cardinality - 1) / 32 + 1; }

// xLString: the length, then maxLength elements in place at elementOffset.
struct xLStringValue {
    std::int32_t length;
};

// Entry node of a general array; index at keyOffset, component at valueOffset.
struct xGeneralArrayEntry {
    xGeneralArrayEntry* next;
};

// xGeneralArray: the default component lies at the descriptor's defaultOffset.
struct xGeneralArrayValue {
    xGeneralArrayEntry* first;
    xGeneralArrayEntry* last;
    std::int32_t isHeld;
};

// xOwn, xOref, xRef: a pointer to the referenced data, or null.
using xRefValue = void*;

inline unsigned char* ByteAt(void* base, std::ptrdiff_t offset) { return static_cast<unsigned char*>(base) + offset; }

// ---- Queries ----

inline bool HasSortFlag(const xSortDescriptor* d, std::uint32_t flag) { return (d->flags & 0xFFu & flag) != 0; }

// Follows `component` while the kind is xSyntype or xInherits.
const xSortDescriptor* SkipSyntypeLayers(const xSortDescriptor* d);

// A flag set on the descriptor or on the sort its syntype layers lead to.
inline bool SortHasFlag(const xSortDescriptor* d, std::uint32_t flag)
{
    return HasSortFlag(d, flag) || HasSortFlag(SkipSyntypeLayers(d), flag);
}

// The first slot set along the syntype chain, starting with d itself; null when none has it.
template <typename Slot>
inline Slot FindSortOp(const xSortDescriptor* d, Slot xSortOps::*slot)
{
    for (; d != nullptr; d = reinterpret_cast<const xSyntypeDescriptor*>(d)->component) {
        if (d->ops != nullptr && d->ops->*slot != nullptr) return d->ops->*slot;
        if (d->kind != xSyntype && d->kind != xInherits) break;
    }
    return nullptr;
}

bool IsCharstringKind(xSortKind kind);
bool IsBitStringKind(xSortKind kind);
// Object_identifier, xListPowerSet, xBag, xString.
bool IsListKind(xSortKind kind);

// True when held, false when temporary, read from the value itself by kind.
bool IsValueHeld(const void* value, const xSortDescriptor* d);
// True for the sorts whose value is itself one pointer (the Charstring family, Own, Oref, Ref).
bool IsPassedByPointer(const xSortDescriptor* d);

// Width 1: unsigned byte; width 2: signed 16-bit; any other width: 32-bit.
int GetTagValue(int width, const void* address);
void SetTagValue(int width, void* address, int value);

// ---- Predefined descriptors ----
// The predefined package sets scope and sortNode when it inserts its sort nodes.

extern xSortDescriptor xIntegerDescriptor;
extern xSortDescriptor xRealDescriptor;
extern xSortDescriptor xNaturalDescriptor;
extern xSortDescriptor xBooleanDescriptor;
extern xSortDescriptor xCharacterDescriptor;
extern xSortDescriptor xTimeDescriptor;
extern xSortDescriptor xDurationDescriptor;
extern xSortDescriptor xPIdDescriptor;
extern xSortDescriptor xCharstringDescriptor;
extern xSortDescriptor xBitDescriptor;
extern xSortDescriptor xBitStringDescriptor;
extern xSortDescriptor xOctetDescriptor;
extern xSortDescriptor xOctetStringDescriptor;
extern xSortDescriptor xIA5StringDescriptor;
extern xSortDescriptor xNumericStringDescriptor;
extern xSortDescriptor xPrintableStringDescriptor;
extern xSortDescriptor xVisibleStringDescriptor;
extern xSortDescriptor xNullDescriptor;
extern xListSortDescriptor xObjectIdentifierDescriptor;

// The predefined descriptors in kind order, 128 to 146.
constexpr int xPredefinedDescriptorCount = 19;
extern xSortDescriptor* const xPredefinedDescriptors[xPredefinedDescriptorCount];
