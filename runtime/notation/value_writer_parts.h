// The value writer's rules by sort kind, shared between the writer's source files.
#pragma once

#include <cstring>

#include "runtime/host/monitor_settings.h"
#include "runtime/notation/value_writer.h"

namespace value_writer {

inline int NotationOf(xWriteMode mode) { return mode & xNotationMask; }
inline bool IsAsn1(xWriteMode mode) { return NotationOf(mode) == xAsn1Notation; }
inline bool IsTestTool(xWriteMode mode) { return NotationOf(mode) == xTestToolNotation; }
// The quote of characters and strings: the double quote in ASN.1, else the single quote.
inline char QuoteOf(xWriteMode mode) { return IsAsn1(mode) ? '"' : '\''; }

// A value of type T read from a value area that may not be aligned for T.
template <typename T>
inline T Load(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

inline void AppendString(xTextBuffer buffer, const char* text)
{
    AppendText(buffer, text, static_cast<std::uint32_t>(std::strlen(text)));
}

// The kinds WriteScalarValue writes: the predefined (128-146) and the machine-level (150-158) sorts.
inline bool IsScalarKind(xSortKind kind)
{
    return (kind >= xPredefInteger && kind <= xPredefObjectIdentifier) ||
           (kind >= xPredefShortInt && kind <= xPredefPointer2);
}

// A scalar sort of its own (no syntype layer) without a write operation: what WriteValueOfSort would find
// on its chain is the sort itself, and WriteScalarValue writes it.
inline bool IsOwnScalarSort(const xSortDescriptor* sort)
{
    return IsScalarKind(sort->kind) && (sort->ops == nullptr || sort->ops->write == nullptr);
}

// The kinds whose rule writes the same text in every notation, whatever the settings the mode is made of.
inline bool IsWrittenAlikeInEveryNotation(xSortKind kind)
{
    return kind == xPredefInteger || kind == xPredefNatural || kind == xPredefPId || kind == xPredefTime ||
           kind == xPredefDuration;
}

// A PId or a time is on nearly every trace line. While its predefined sort has no write operation of its
// own and no nesting limit is reached, WriteValue would only pass it down to the sort's rule: the rule is
// called at once, with the same text.
inline bool IsWrittenByItsRule(const xSortDescriptor* sort)
{
    return MonitorSettings.notation.writeDepth < kMaxNestedWrites && ValueWriter.valueNesting < kMaxValueNesting &&
           FindSortOp(sort, &xSortOps::write) == nullptr;
}

// Whether the reference list holds anything to give back; nearly every value written holds no reference.
inline bool HasWrittenRefs()
{
    const xPointerList& refs = ValueWriter.WrittenRefs;
    return refs.entries != nullptr || refs.slots != nullptr || refs.count != 0;
}

// What WriteValue does after an outermost value.
[[gnu::always_inline]] inline void EndWrittenValue(xTextBuffer buffer)
{
    if (MonitorSettings.notation.writeDepth == 0 && MonitorSettings.stateSaveActive == 0 && HasWrittenRefs())
        FreeWrittenRefs();
    TerminateTextBuffer(buffer);
}

// Appends the first length bytes of a remembered text kept in an array of Size bytes, all of them set.
// While the buffer has room for the whole array, the array is copied as one piece of a size known when
// compiled and only length bytes are counted: what lies past the text's end is never read.
template <std::uint32_t Size>
inline void AppendRememberedText(xTextBuffer buffer, const char (&text)[Size], std::uint32_t length)
{
    // Most PId and time texts fit the first piece.
    constexpr std::uint32_t kShortPiece = 16;
    static_assert(Size >= kShortPiece, "a remembered text holds at least the short piece");
    xTextBlock* block = *buffer;
    if (std::uint64_t{block->length} + Size + 1 < block->capacity) {
        if (length <= kShortPiece)
            std::memcpy(TextOf(block) + block->length, text, kShortPiece);
        else
            std::memcpy(TextOf(block) + block->length, text, Size);
        block->length += length;
        return;
    }
    AppendText(buffer, text, length);
}

// The rules of the kinds IsScalarKind names, and the HEX rule.
void WriteScalarValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode);
void WriteHexValue(xTextBuffer buffer, const void* value, std::int32_t size);
// The rule of Time and Duration: four decimals, rounded half up.
void WriteTimeValue(xTextBuffer buffer, xTime time);
// The constructed kinds (170 and up); false for a kind they do not cover.
bool WriteConstructedValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode);

}  // namespace value_writer
