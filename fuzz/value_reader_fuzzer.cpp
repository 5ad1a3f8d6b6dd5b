// Fuzz target: the value reader, for every sort kind of the test sorts and the predefined sorts, in every
// notation setting. Oracle: a value read, written and read again is equal to it and is written the same (a
// value written rounded: after one rounding trip).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sanitizer/lsan_interface.h>

#include "fuzz/fuzz_support.h"
#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/time_reader.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "runtime/sort_fixture.h"
#include "runtime/values/own_data.h"
#include "runtime/values/value_ops.h"

namespace {

using namespace fixture;

// How much of the round trip holds for a sort.
enum class xRoundTrip {
    Equal,     // the written text reads back as an equal value, written the same
    Written,   // its rounded text reads back and is written the same (Real is written rounded, Time and Duration
               // to 4 decimals)
    RefText,   // as Written while a Ref is written as its value: a Ref compares by address, and an address read
               // back names new data
    Owned,     // as Equal while Own data is written as its value; as an address it cannot be read back
    Detailed,  // as Equal while components with a default are written: with Detailed-Exa-Var, or as a state
               // file writes them; otherwise a component with a default is left out whatever it holds, and
               // reads back as the default
    None,      // the test choice writes its tag by the tag sort's literals, which are not its alternatives' names
};

struct xFuzzedSort {
    const xSortDescriptor* sort;
    xRoundTrip roundTrip;
};

constexpr xRoundTrip kEqual = xRoundTrip::Equal;

// Sorts of the machine level whose values are blocks the reader makes; they compare by address.
const xSortDescriptor charPointerSort = {xPredefCharPointer, 0, sizeof(char*), nullptr, "CharStar", nullptr, nullptr};
const xArrayDescriptor comBufSort = {
    {xComBuf, 0, sizeof(void*), nullptr, "Buffer", nullptr, nullptr}, &xIntegerDescriptor, 3, &xIntegerDescriptor, 1};

const xFuzzedSort kSorts[] = {
    {&xIntegerDescriptor, kEqual},
    {&xRealDescriptor, xRoundTrip::Written},
    {&xNaturalDescriptor, kEqual},
    {&xBooleanDescriptor, kEqual},
    {&xCharacterDescriptor, kEqual},
    {&xTimeDescriptor, xRoundTrip::Written},
    {&xDurationDescriptor, xRoundTrip::Written},
    {&xPIdDescriptor, kEqual},
    {&xCharstringDescriptor, kEqual},
    {&xBitDescriptor, kEqual},
    {&xBitStringDescriptor, kEqual},
    {&xOctetDescriptor, kEqual},
    {&xOctetStringDescriptor, kEqual},
    {&xIA5StringDescriptor, kEqual},
    {&xNumericStringDescriptor, kEqual},
    {&xPrintableStringDescriptor, kEqual},
    {&xVisibleStringDescriptor, kEqual},
    {&xNullDescriptor, kEqual},
    {&xObjectIdentifierDescriptor.head, kEqual},
    {&fxColorSort.head, kEqual},
    {&fxSizeSort.head, kEqual},
    {&fxRecordSort.head, xRoundTrip::Detailed},
    {&fxBitsSort.head, kEqual},
    {&fxUnionSort.head, kEqual},
    {&fxChoiceSort.head, xRoundTrip::None},
    {&fxPowerSetSort.head, kEqual},
    {&fxIntegerSetSort.head, kEqual},
    {&fxTextBagSort.head, kEqual},
    {&fxTextStringSort.head, kEqual},
    {&fxTextLStringSort.head, kEqual},
    {&fxOffsetPowerSetSort.head, kEqual},
    {&fxIntegerStringSort.head, kEqual},
    {&fxIntegerLStringSort.head, kEqual},
    {&fxIntegerArraySort.head, kEqual},
    {&fxTextArraySort.head, kEqual},
    {&fxGeneralArraySort.head, kEqual},
    {&fxOwnTextSort.head, xRoundTrip::Owned},
    {&fxOwnLinkSort.head, xRoundTrip::Owned},
    {&fxLinkSort.head, xRoundTrip::Owned},
    {&fxRefIntegerSort.head, xRoundTrip::RefText},
    {&fxSmallIntSort.head, kEqual},
    {&fxShortTextSort.head, kEqual},
    {&charPointerSort, xRoundTrip::Written},
    {&comBufSort.head, xRoundTrip::Written},
};
constexpr int kSortCount = sizeof kSorts / sizeof kSorts[0];

// The second byte of the input: the notation the value is read and written in.
void SetNotation(std::uint8_t bits)
{
    xValueNotation& n = MonitorSettings.notation;
    n.asn1Notation = bits & 1;
    n.refValueNotation = (bits >> 1) & 1;
    n.refWithoutNew = (bits >> 2) & 1;
    n.detailedExaVar = (bits >> 3) & 1;
    n.displayArrayWithIndex = (bits >> 4) & 1;
    n.integerOutputMode = ((bits >> 5) & 3) % 3;
}

// The last bit of the second byte: the round trip goes through the state file's writing and reading, with
// its own settings (every component written, references over the file, times as written).
bool asStateFile = false;

void ResetReaderState()
{
    ResetValueTextState();
    InitMonitorSettings();
    MonitorSettings.stateRestoreActive = 0;
    MonitorSettings.stateSaveActive = 0;
    SetConsoleStream(NullStream());
}

// One value read from the text, as a tool's request text is read.
int ReadFrom(const std::string& text, void* value, const xSortDescriptor* sort)
{
    BeginTextInput(text.c_str());
    const int read = ReadValue(value, sort);
    EndTextInput();
    return read;
}

// A written value read back, as a tool's request text or as a state file line.
int ReadBack(const std::string& text, void* value, const xSortDescriptor* sort)
{
    MonitorSettings.stateRestoreActive = asStateFile ? 1 : 0;
    const int read = ReadFrom(text, value, sort);
    MonitorSettings.stateRestoreActive = 0;
    FreeReadRefs();
    return read;
}

std::string Written(void* value, const xSortDescriptor* sort)
{
    xTextBuffer buffer = NewTextBuffer(16);
    MonitorSettings.stateSaveActive = asStateFile ? 1 : 0;
    WriteValue(buffer, value, sort);
    MonitorSettings.stateSaveActive = 0;
    FreeWrittenRefs();
    std::string text(TextBufferText(buffer), TextBufferLength(buffer));
    FreeTextBuffer(&buffer);
    return text;
}

// Data made by "new" for a Ref stays for the run as data the program holds, so that its address may be
// typed later; no value frees it. It is held here as the program would hold it, not reported as a leak.
void HoldRefBlocks()
{
    const xPointerList& blocks = ValueReader.RefBlocks;
    for (std::int32_t i = 0; i < blocks.count; ++i)
        if (blocks.entries[i] != nullptr) __lsan_ignore_object(blocks.entries[i]);
}

[[noreturn]] void Differ(const char* what, const xSortDescriptor* sort, const std::string& first,
                         const std::string& second)
{
    std::fprintf(stderr, "%s (sort %s): \"%s\" then \"%s\"\n", what, sort->name != nullptr ? sort->name : "?",
                 first.c_str(), second.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    ResetKernelGlobals();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    ResetReaderState();
    const xFuzzedSort& fuzzed = kSorts[data[0] % kSortCount];
    const xSortDescriptor* sort = fuzzed.sort;
    SetNotation(data[1]);
    asStateFile = (data[1] >> 7) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    alignas(16) unsigned char value[256] = {};
    alignas(16) unsigned char again[256] = {};
    if (static_cast<std::size_t>(sort->size) > sizeof value) std::abort();
    // Array elements written with their index are no input form: such a text is not read back.
    const bool checked =
        fuzzed.roundTrip != xRoundTrip::None && MonitorSettings.notation.displayArrayWithIndex == 0 &&
        ((fuzzed.roundTrip != xRoundTrip::Owned && fuzzed.roundTrip != xRoundTrip::RefText) ||
         MonitorSettings.notation.refValueNotation == 1) &&
        (fuzzed.roundTrip != xRoundTrip::Detailed || MonitorSettings.notation.detailedExaVar == 1 || asStateFile);
    alignas(16) unsigned char rounded[256] = {};
    if (ReadFrom(text, value, sort) == 1 && checked) {
        std::string written = Written(value, sort);
        // A value written rounded reads back as the rounded value, whose text is then the fixed point: (0 s,
        // -1 ns) is written "-0.0000", which reads back as zero, written "0.0000".
        if (fuzzed.roundTrip == xRoundTrip::Written) {
            if (ReadBack(written, rounded, sort) != 1) Differ("written value not read back", sort, text, written);
            written = Written(rounded, sort);
        }
        if (ReadBack(written, again, sort) != 1) Differ("written value not read back", sort, text, written);
        const std::string rewritten = Written(again, sort);
        if (rewritten != written) Differ("value read back written otherwise", sort, written, rewritten);
        if (fuzzed.roundTrip != xRoundTrip::Written && fuzzed.roundTrip != xRoundTrip::RefText &&
            !IsValueEqualKeeping(value, again, sort))
            Differ("value read back differs", sort, written, rewritten);
    }
    FreeValue(value, sort);
    FreeValue(again, sort);
    FreeValue(rounded, sort);
    HoldRefBlocks();
    ResetReaderState();
    return 0;
}
