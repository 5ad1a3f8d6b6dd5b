// The value writer's rules for constructed sorts: enumerations, structs, unions, sets, bags, strings, arrays
// and references.
#include "runtime/host/monitor_settings.h"
#include "runtime/host/pointer_text.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/value_writer_parts.h"

namespace value_writer {

namespace {

constexpr std::uint32_t kCountLimit = 12;
constexpr std::uint32_t kOldRefLimit = 12;
// Communication buffers show only their first elements in an MSC log.
constexpr std::int32_t kMscBufferElements = 3;
// The elements of a communication buffer follow its first 32-bit word.
constexpr std::int32_t kComBufElementOffset = sizeof(std::int32_t);

struct Brackets {
    const char* open;
    const char* close;
};

// Scratch room for one index or member value stored by SetTagValue.
struct TagScratch {
    alignas(8) unsigned char bytes[16] = {};
};

// An enumeration's tag is read at the width of the descriptor's size; a tag that matches no
// literal is written as the "out of range" text instead of failing.
void WriteEnum(xTextBuffer buffer, const void* value, const xEnumDescriptor* sort)
{
    const int tag = GetTagValue(sort->head.size, value);
    AppendString(buffer, FindLiteralName(tag, sort->literals, sort->count, "Enumeration type out of range"));
}

// Whether a struct component has a value to write; an optional one without its Present flag has none. A
// component with a default is shown with Detailed-Exa-Var, and always in a state file: left out, it would
// be read back as its default (or, named, keep the restored variable's value) and a changed value be lost.
bool HasComponentValue(const void* value, const xStructComponent& component)
{
    // Bit fields and components without options always count as present. Otherwise a nonzero
    // 32-bit flag at presentOffset marks presence, and presentOffset 0 means the component has no
    // flag. For example, an optional component with a default, Detailed-Exa-Var off, no state save
    // running and 0 stored at its flag is absent.
    const xComponentOptions* options = ComponentOptions(component);
    if (IsBitField(component) || options == nullptr) return true;
    const bool showDefaulted = MonitorSettings.notation.detailedExaVar == 1 || MonitorSettings.stateSaveActive == 1;
    if (showDefaulted && options->defaultValue != nullptr) return true;
    return options->presentOffset != 0 &&
           Load<std::int32_t>(ByteAt(const_cast<void*>(value), options->presentOffset)) != 0;
}

void WriteComponent(xTextBuffer buffer, void* value, const xStructComponent& component, xWriteMode mode)
{
    // A bit field has no addressable bytes, so its bits come from the getBits accessor and are
    // written in decimal; a missing accessor writes 0.
    if (IsBitField(component)) {
        const xBitFieldAccess* access = BitFieldAccess(component);
        const int bits = access != nullptr && access->getBits != nullptr ? access->getBits(value) : 0;
        AppendFormattedWithLimit(buffer, kCountLimit, "%d", bits);
        return;
    }
    // Any other component is written from value plus its offset by the general writer, which also
    // counts it against the nesting limit.
    WriteValueOfSort(buffer, ByteAt(value, component.offset), component.sort, mode);
}

// ASN.1 leaves an absent component out with its name; the other notations keep its position empty.
void WriteStruct(xTextBuffer buffer, void* value, const xStructDescriptor* sort, xWriteMode mode)
{
    const bool asn1 = IsAsn1(mode);
    AppendString(buffer, asn1 ? "{ " : "(. ");
    // `first` rather than i picks the separator, because ASN.1 skips absent components. For a, b
    // and c with b absent, ASN.1 gives "{ a 1, c 3 }" and SDL gives "(. 1, , 3 .)".
    bool first = true;
    for (std::int32_t i = 0; i < sort->count; ++i) {
        const xStructComponent& component = sort->components[i];
        const bool present = HasComponentValue(value, component);
        if (asn1 && !present) continue;
        if (!first) AppendString(buffer, ", ");
        first = false;
        if (asn1) {
            AppendString(buffer, component.name);
            AppendChar(buffer, ' ');
        }
        if (present) WriteComponent(buffer, value, component, mode);
    }
    AppendString(buffer, asn1 ? " }" : " .)");
}

void WriteChoice(xTextBuffer buffer, void* value, const xChoiceDescriptor* sort, xWriteMode mode)
{
    // Only a union outside ASN.1 is bracketed. The tag sort, when there is one, is written first.
    // The tag is then read from the value's first tagWidth bytes and picks the alternative at
    // alternativeOffset. In SDL, a tag sort writing "b" with tag 1 gives "(. b, x .)"; a choice,
    // or ASN.1, gives "b : x".
    const bool bracketed = sort->head.kind == xUnion && !IsAsn1(mode);
    if (bracketed) AppendString(buffer, "(. ");
    if (sort->tagSort != nullptr) WriteValueOfSort(buffer, value, sort->tagSort, mode);
    const int tag = GetTagValue(sort->tagWidth, value);
    // A tag outside 0..count-1 writes BADTAG and no alternative, so the alternatives table is
    // never indexed out of range.
    if (tag < 0 || tag >= sort->count) {
        AppendString(buffer, "BADTAG");
    } else {
        AppendString(buffer, bracketed ? ", " : " : ");
        WriteValueOfSort(buffer, ByteAt(value, sort->alternativeOffset), sort->alternatives[tag].sort, mode);
    }
    if (bracketed) AppendString(buffer, " .)");
}

// An integer value of sort stored in scratch room and written: powerset members and array indexes.
void WriteTagAs(xTextBuffer buffer, const xSortDescriptor* sort, std::int64_t number, xWriteMode mode)
{
    // The scratch starts zeroed, and the number is narrowed to int before SetTagValue stores it at
    // the sort's size.
    TagScratch scratch;
    SetTagValue(sort->size, scratch.bytes, static_cast<int>(number));
    WriteValueOfSort(buffer, scratch.bytes, sort, mode);
}

void WritePowerSet(xTextBuffer buffer, const void* value, const xPowerSetDescriptor* sort, xWriteMode mode)
{
    // Member lowValue+i is bit i%32 of word i/32. For example, with lowValue 5 and bits 0 and 33
    // set, the set is written "[ 5, 38 ]". If the element sort resolves to null, no members are
    // written.
    const xSortDescriptor* element = SkipSyntypeLayers(sort->elementSort);
    const auto* words = static_cast<const unsigned char*>(value);
    AppendString(buffer, "[ ");
    const char* separator = "";
    for (std::int32_t i = 0; element != nullptr && i < sort->cardinality; ++i) {
        const auto word = Load<xPowerSetWord>(words + sizeof(xPowerSetWord) * (i / 32));
        if ((word & (xPowerSetWord{1} << (i % 32))) == 0) continue;
        AppendString(buffer, separator);
        WriteTagAs(buffer, element, std::int64_t{sort->lowValue} + i, mode);
        separator = ", ";
    }
    AppendString(buffer, " ]");
}

Brackets ListBrackets(xSortKind kind, xWriteMode mode)
{
    // A list powerset keeps square brackets in every notation. WriteLString passes xLString, so
    // strings and LStrings share the per-notation brackets.
    if (kind == xListPowerSet) return {"[ ", " ]"};
    if (IsAsn1(mode)) return {"{ ", " }"};
    return IsTestTool(mode) ? Brackets{"(: ", " :)"} : Brackets{"(. ", " .)"};
}

void WriteList(xTextBuffer buffer, void* value, const xListSortDescriptor* sort, xWriteMode mode)
{
    const Brackets brackets = ListBrackets(sort->head.kind, mode);
    AppendString(buffer, brackets.open);
    const char* separator = "";
    // The elements are held in a singly linked chain, and each element's data sits at
    // elementOffset within its node.
    for (xListNode* node = Load<xListValue>(value).first; node != nullptr; node = node->next) {
        AppendString(buffer, separator);
        WriteValueOfSort(buffer, ByteAt(node, sort->elementOffset), sort->elementSort, mode);
        separator = ", ";
    }
    AppendString(buffer, brackets.close);
}

void WriteLString(xTextBuffer buffer, void* value, const xLStringDescriptor* sort, xWriteMode mode)
{
    const Brackets brackets = ListBrackets(xLString, mode);
    // A length outside 0..maxLength would read past the value.
    std::int32_t length = Load<xLStringValue>(value).length;
    // The stored length is clamped to 0..maxLength before any element is read. For example, length
    // 7 with maxLength 5 writes 5 elements, and -1 writes none.
    length = length < 0 ? 0 : length > sort->maxLength ? sort->maxLength : length;
    AppendString(buffer, brackets.open);
    for (std::int32_t i = 0; i < length; ++i) {
        if (i > 0) AppendString(buffer, ", ");
        WriteValueOfSort(buffer, ByteAt(value, sort->elementOffset + std::int64_t{i} * sort->elementSort->size),
                         sort->elementSort, mode);
    }
    AppendString(buffer, brackets.close);
}

// SDL counts repeated members; ASN.1 and the test tool repeat them.
void WriteBag(xTextBuffer buffer, void* value, const xListSortDescriptor* sort, xWriteMode mode)
{
    // In SDL each element is written once, followed by ":count" when the count is above 1. The
    // other notations repeat the element count times. A count below 1 still writes the element
    // once. With x held 3 times, SDL gives "{ x:3 }", ASN.1 gives "{ x, x, x }" and the test tool
    // gives "[ x, x, x ]".
    const bool counted = NotationOf(mode) == xSdlNotation;
    AppendString(buffer, IsTestTool(mode) ? "[ " : "{ ");
    const char* separator = "";
    for (xListNode* node = Load<xListValue>(value).first; node != nullptr; node = node->next) {
        void* element = ByteAt(node, sort->elementOffset);
        const std::int32_t count = reinterpret_cast<xBagNode*>(node)->count;
        const std::int32_t copies = counted || count < 1 ? 1 : count;
        for (std::int32_t copy = 0; copy < copies; ++copy) {
            AppendString(buffer, separator);
            WriteValueOfSort(buffer, element, sort->elementSort, mode);
            separator = ", ";
        }
        if (counted && count > 1) {
            AppendChar(buffer, ':');
            AppendFormattedWithLimit(buffer, kCountLimit, "%d", count);
        }
    }
    AppendString(buffer, IsTestTool(mode) ? " ]" : " }");
}

void WriteArrayElements(xTextBuffer buffer, void* elements, std::int32_t count, const xArrayDescriptor* sort,
                        xWriteMode mode)
{
    const Brackets brackets = IsAsn1(mode) ? Brackets{"{ ", " }"} : Brackets{"(: ", " :)"};
    // Indexes are shown only when Display-Array-With-Index is on and the sort names an index sort.
    // Element i then gets index lowIndex+i, so lowIndex 1 gives "(: 1: a, 2: b :)".
    const bool withIndex = MonitorSettings.notation.displayArrayWithIndex == 1 && sort->indexSort != nullptr;
    const std::int32_t elementSize = sort->elementSort->size;
    AppendString(buffer, brackets.open);
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0) AppendString(buffer, ", ");
        if (withIndex) {
            WriteTagAs(buffer, sort->indexSort, std::int64_t{sort->lowIndex} + i, mode);
            AppendString(buffer, ": ");
        }
        WriteValueOfSort(buffer, ByteAt(elements, std::int64_t{i} * elementSize), sort->elementSort, mode);
    }
    AppendString(buffer, brackets.close);
}

void WriteComBuf(xTextBuffer buffer, const void* value, const xArrayDescriptor* sort, xWriteMode mode)
{
    // A communication buffer's value is a pointer to its block; a null pointer writes NULL rather
    // than elements.
    auto* block = Load<unsigned char*>(value);
    if (block == nullptr) {
        AppendString(buffer, "NULL");
        return;
    }
    std::int32_t count = sort->count;
    // The count is cut to three only while an MSC log has been started; otherwise all of the
    // descriptor's elements are written.
    if (count > kMscBufferElements && xHooks.IsMscLogStarted()) count = kMscBufferElements;
    WriteArrayElements(buffer, block + kComBufElementOffset, count, sort, mode);
}

void WriteGeneralArray(xTextBuffer buffer, void* value, const xGeneralArrayDescriptor* sort, xWriteMode mode)
{
    const bool asn1 = IsAsn1(mode);
    // The "others" default comes first, followed by each stored entry in chain order as
    // (key:value). For example, "(: (others:0), (3:7) :)".
    AppendString(buffer, asn1 ? "{ (others:" : "(: (others:");
    WriteValueOfSort(buffer, ByteAt(value, sort->defaultOffset), sort->componentSort, mode);
    AppendChar(buffer, ')');
    for (xGeneralArrayEntry* entry = Load<xGeneralArrayValue>(value).first; entry != nullptr; entry = entry->next) {
        AppendString(buffer, ", (");
        WriteValueOfSort(buffer, ByteAt(entry, sort->keyOffset), sort->indexSort, mode);
        AppendChar(buffer, ':');
        WriteValueOfSort(buffer, ByteAt(entry, sort->valueOffset), sort->componentSort, mode);
        AppendChar(buffer, ')');
    }
    AppendString(buffer, asn1 ? " }" : " :)");
}

// The target is remembered before its data is written, so data that refers back to it shows "old N".
void WriteReference(xTextBuffer buffer, const void* value, const xRefSortDescriptor* sort, xWriteMode mode)
{
    void* target = Load<void*>(value);
    // The cases are checked in order. Address mode writes the pointer as it is, even a null one.
    // Next comes "Null", then a target already in WrittenRefs, written as "old N" with N its
    // position plus one.
    if ((mode & xRefAsAddress) != 0) {
        AppendPointerText(buffer, target);
        return;
    }
    if (target == nullptr) {
        AppendString(buffer, "Null");
        return;
    }
    xPointerList* written = &ValueWriter.WrittenRefs;
    const std::int32_t position = FindPointer(written, target);
    if (position >= 0) {
        AppendFormattedWithLimit(buffer, kOldRefLimit, "old %d", position + 1);
        return;
    }
    // During a state save the kernel hook may write the target as an address; when it does,
    // nothing is remembered and no data is written.
    if (MonitorSettings.stateSaveActive == 1 && xHooks.WriteRefAddress(buffer, target) != 0) return;
    // Remembering the target before recursing ends cycles. A node whose successor points back to
    // it gives "new ( (. 1, new ( (. 2, old 1 .) ) .) )".
    AppendPointer(written, target);
    const bool withNew = (mode & xRefWithoutNew) == 0;
    if (withNew) AppendString(buffer, "new ( ");
    WriteValueOfSort(buffer, target, sort->elementSort, mode);
    if (withNew) AppendString(buffer, " )");
}

}  // namespace

bool WriteConstructedValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode)
{
    // The function returns false only for kinds it has no rule for, so the caller falls back to
    // hexadecimal bytes. Enumerations and choice-present tags share one rule, and so do Array and
    // Carray.
    switch (sort->kind) {
    case xEnum:
    case xChoicePresent:
        WriteEnum(buffer, value, DescriptorAs<xEnumDescriptor>(sort));
        return true;
    case xStruct:
        WriteStruct(buffer, value, DescriptorAs<xStructDescriptor>(sort), mode);
        return true;
    case xUnion:
    case xChoice:
        WriteChoice(buffer, value, DescriptorAs<xChoiceDescriptor>(sort), mode);
        return true;
    case xPowerSet:
        WritePowerSet(buffer, value, DescriptorAs<xPowerSetDescriptor>(sort), mode);
        return true;
    case xListPowerSet:
    case xString:
        WriteList(buffer, value, DescriptorAs<xListSortDescriptor>(sort), mode);
        return true;
    case xLString:
        WriteLString(buffer, value, DescriptorAs<xLStringDescriptor>(sort), mode);
        return true;
    case xBag:
        WriteBag(buffer, value, DescriptorAs<xListSortDescriptor>(sort), mode);
        return true;
    case xArray:
    case xCarray: {
        const auto* array = DescriptorAs<xArrayDescriptor>(sort);
        // An Array or Carray value holds its elements inline, and the descriptor's own count gives
        // how many to write.
        WriteArrayElements(buffer, value, array->count, array, mode);
        return true;
    }
    case xComBuf:
        WriteComBuf(buffer, value, DescriptorAs<xArrayDescriptor>(sort), mode);
        return true;
    case xGeneralArray:
        WriteGeneralArray(buffer, value, DescriptorAs<xGeneralArrayDescriptor>(sort), mode);
        return true;
    case xOwn:
    case xOref:
    case xRef:
        WriteReference(buffer, value, DescriptorAs<xRefSortDescriptor>(sort), mode);
        return true;
    case xEmptyType:
        // A value of the empty type has nothing to write but its brackets.
        AppendString(buffer, IsAsn1(mode) ? "{ }" : "(. .)");
        return true;
    default:
        return false;
    }
}

}  // namespace value_writer
