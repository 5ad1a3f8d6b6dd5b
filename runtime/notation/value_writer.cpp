// The value writer's entry points: mode, nesting limits, the reference list's lifetime and the text pool.
#include "runtime/notation/value_writer.h"

#include "runtime/host/monitor_settings.h"
#include "runtime/notation/value_writer_parts.h"

using namespace value_writer;

xValueWriterState ValueWriter = {{}, {}, -1, 0, {}, 0, {}};

namespace {

constexpr std::uint32_t kPoolBufferSize = 2000;
constexpr const char* kTooDeep = "...";

xValueNotation& Notation() { return MonitorSettings.notation; }

}  // namespace

void ResetValueWriter()
{
    FreePointerList(&ValueWriter.WrittenRefs);
    for (xTextBuffer& slot : ValueWriter.valueTextPool)
        if (slot != nullptr) FreeTextBuffer(&slot);
    ValueWriter.valueTextLevel = -1;
    ValueWriter.valueNesting = 0;
    for (xTimeText& text : ValueWriter.lastTimes)
        text = xTimeText{};
    ValueWriter.lastTimeUsed = 0;
    ForgetRememberedPIdTexts();
    Notation().writeDepth = 0;
}

void ForgetRememberedPIdTexts()
{
    for (xPIdText& text : ValueWriter.pidTexts)
        text = xPIdText{};
}

void ResetValueNotationModes()
{
    Notation().testToolNotation = 0;
    Notation().pidBusForm = 0;
}

xWriteMode CurrentWriteMode()
{
    const xValueNotation& n = Notation();
    xWriteMode mode = n.testToolNotation != 0 ? xTestToolNotation : n.asn1Notation != 0 ? xAsn1Notation : xSdlNotation;
    if (n.refValueNotation == 0) mode |= xRefAsAddress;
    if (n.refWithoutNew == 1) mode |= xRefWithoutNew;
    return mode;
}

namespace {

// The writer for a sort with syntype layers, a write operation or a constructed kind. Kept out of line: the
// scalar sorts of their own are written without the frame it needs.
[[gnu::noinline]] void WriteValueByItsChain(xTextBuffer buffer, void* value, const xSortDescriptor* sort,
                                            xWriteMode mode)
{
    // A write operation anywhere on the syntype chain wins over the kind of the base sort.
    if (auto write = FindSortOp(sort, &xSortOps::write)) {
        const char* text = write(value);
        AppendString(buffer, text != nullptr ? text : "");
        return;
    }
    const xSortDescriptor* base = SkipSyntypeLayers(sort);
    if (base == nullptr) {
        WriteHexValue(buffer, value, sort->size);
        return;
    }
    ++ValueWriter.valueNesting;
    if (IsScalarKind(base->kind))
        WriteScalarValue(buffer, value, base, mode);
    else if (!WriteConstructedValue(buffer, value, base, mode))
        WriteHexValue(buffer, value, base->size);
    --ValueWriter.valueNesting;
}

// WriteValueOfSort, inline in WriteValue too: the signal parameters are written there at every event.
[[gnu::always_inline]] inline void WriteValueOfSortInline(xTextBuffer buffer, void* value, const xSortDescriptor* sort,
                                                          xWriteMode mode)
{
    if (ValueWriter.valueNesting >= kMaxValueNesting) {
        AppendString(buffer, kTooDeep);
        return;
    }
    if (sort == nullptr) return;
    // A scalar sort that is no syntype and has no write operation is written by its rule at once: there is no
    // chain to walk, and a scalar holds no component to count in the nesting.
    if (IsOwnScalarSort(sort))
        WriteScalarValue(buffer, value, sort, mode);
    else
        WriteValueByItsChain(buffer, value, sort, mode);
}

}  // namespace

void WriteValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort)
{
    int& depth = Notation().writeDepth;
    if (depth >= kMaxNestedWrites) {
        AppendString(buffer, kTooDeep);
        TerminateTextBuffer(buffer);
        return;
    }
    // Integers, PIds and times, the usual signal parameters, need no mode; nor does a write operation.
    const bool modeless = sort != nullptr && IsWrittenAlikeInEveryNotation(sort->kind);
    ++depth;
    WriteValueOfSortInline(buffer, value, sort, modeless ? xSdlNotation : CurrentWriteMode());
    --depth;
    // "old %d" numbering restarts with every outermost value, except while a state file is saved.
    EndWrittenValue(buffer);
}

void WriteValueOfSort(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode)
{
    WriteValueOfSortInline(buffer, value, sort, mode);
}

const char* ValueToText(void* value, const xSortNode* sortNode)
{
    int& level = ValueWriter.valueTextLevel;
    if (level >= kValueTextPoolSize) return kTooDeep;
    if (level < 0) level = 0;
    xTextBuffer& slot = ValueWriter.valueTextPool[level++];
    if (slot == nullptr)
        slot = NewTextBuffer(kPoolBufferSize);
    else
        ClearTextBuffer(slot);
    WriteValue(slot, value, sortNode->sortDescriptor);
    --level;
    return TextBufferText(slot);
}

const char* FindLiteralName(int value, const xEnumLiteral* literals, int count, const char* defaultText)
{
    for (int i = 0; i < count; ++i)
        if (literals[i].value == value) return literals[i].name;
    return defaultText;
}

void FreeWrittenRefs()
{
    if (HasWrittenRefs()) FreePointerList(&ValueWriter.WrittenRefs);
}
