// Fuzz target: the MSC line's parameter list cut to the limit "ZYTMSCMAXPARAMLENGTH" gives.
// Input: two bytes of limit, then the texts of the signal's Charstring parameters, split at NUL bytes.
// Oracle: a list that fits is written whole; a longer one keeps exactly the limit (its start, then the dots),
// followed only by closing brackets and quotes that leave it balanced.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/msc_truncation.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/sort_fixture.h"
#include "runtime/values/sort_descriptors.h"

namespace {

// A signal with a Charstring, an Integer and a struct (two Charstrings and Integers inside).
struct xFuzzSignal {
    xSignalRecord header;
    char* text;
    std::int32_t number;
    fixture::FxRecord record;
};

struct xFuzzSignalNodes {
    xSignalDefNode signal{};
    xSignalParameterNode text{};
    xSignalParameterNode number{};
    xSignalParameterNode record{};

    xFuzzSignalNodes()
    {
        signal.head = {xSignalEC, &text.head, nullptr, nullptr, "carry"};
        text.head = {xSignalParameterEC, nullptr, &number.head, &signal.head, "text"};
        text.sortDescriptor = &xCharstringDescriptor;
        text.offset = offsetof(xFuzzSignal, text);
        number.head = {xSignalParameterEC, nullptr, &record.head, &signal.head, "number"};
        number.sortDescriptor = &xIntegerDescriptor;
        number.offset = offsetof(xFuzzSignal, number);
        record.head = {xSignalParameterEC, nullptr, nullptr, &signal.head, "record"};
        record.sortDescriptor = const_cast<xSortDescriptor*>(&fixture::fxRecordSort.head);
        record.offset = offsetof(xFuzzSignal, record);
    }
};

// The parameter list written with the limit's text (null: no limit).
std::string Params(xSignalRecord* signal, const char* limit)
{
    if (limit != nullptr)
        setenv("ZYTMSCMAXPARAMLENGTH", limit, 1);
    else
        unsetenv("ZYTMSCMAXPARAMLENGTH");
    xMonitor.mscLog.maxParamState = kMaxParamNotRead;
    BeginMscLine();
    MCATSignalParams(signal);
    TerminateTextBuffer(xMonitor.mscLog.line);
    return TextBufferText(xMonitor.mscLog.line);
}

// Brackets and quotes as the cut sees them: a doubled quote inside a text does not end it.
bool IsBalanced(const std::string& text)
{
    char quote = 0;
    int open = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c != quote) continue;
            if (i + 1 < text.size() && text[i + 1] == quote)
                ++i;
            else
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++open;
        } else if (c == ')' && --open < 0) {
            return false;
        }
    }
    return quote == 0 && open == 0;
}

[[noreturn]] void Wrong(const char* what, std::uint32_t limit, const std::string& full, const std::string& cut)
{
    std::fprintf(stderr, "%s at limit %u:\n  whole: %s\n  cut:   %s\n", what, limit, full.c_str(), cut.c_str());
    std::abort();
}

void Check(std::uint32_t limit, const std::string& full, const std::string& cut)
{
    const std::string whole = full.substr(1, full.size() - 2);
    if (cut.size() < 2 || cut.front() != '(' || cut.back() != ')') Wrong("not a list", limit, full, cut);
    const std::string kept = cut.substr(1, cut.size() - 2);
    if (limit == 0 || whole.size() <= limit) {
        if (cut != (limit == 0 ? std::string("()") : full)) Wrong("a list that fits was changed", limit, full, cut);
        return;
    }
    const std::uint32_t dots = limit >= 3 ? 3 : limit;
    if (kept.size() < limit || kept.compare(0, limit - dots, whole, 0, limit - dots) != 0 ||
        kept.compare(limit - dots, dots, std::string(dots, '.')) != 0)
        Wrong("the cut does not keep exactly the limit", limit, full, cut);
    if (kept.find_first_not_of(")'\"", limit) != std::string::npos)
        Wrong("more than closers after the cut", limit, full, cut);
    if (limit > 3 && IsBalanced(whole) && !IsBalanced(kept)) Wrong("the cut is not balanced", limit, full, cut);
}

char* Held(const std::string& text)
{
    char* value = static_cast<char*>(std::malloc(text.size() + 2));
    value[0] = 'V';
    std::memcpy(value + 1, text.c_str(), text.size() + 1);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitMonitorSettings();
    ResetMscLogState();
    SetConsoleStream(NullStream());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static xFuzzSignalNodes nodes;
    if (size < 2) return 0;
    const std::uint32_t limit = (static_cast<std::uint32_t>(data[0]) << 8 | data[1]) % 1200;
    std::string texts[3];
    std::size_t at = 2;
    for (std::string& text : texts) {
        for (; at < size && data[at] != 0; ++at)
            text.push_back(static_cast<char>(data[at]));
        ++at;
    }
    xFuzzSignal signal{};
    signal.header.signalNode = &nodes.signal;
    signal.text = Held(texts[0]);
    signal.number = static_cast<std::int32_t>(size * 7919);
    signal.record.name = Held(texts[1]);
    signal.record.count = static_cast<std::int32_t>(limit) - 600;
    signal.record.countPresent = 1;
    signal.record.note = Held(texts[2]);
    signal.record.notePresent = static_cast<std::int32_t>(limit & 1);
    signal.record.level = 7;

    const std::string full = Params(&signal.header, nullptr);
    const std::string cut = Params(&signal.header, std::to_string(limit).c_str());
    Check(limit, full, cut);
    std::free(signal.text);
    std::free(signal.record.name);
    std::free(signal.record.note);
    ResetOutputSink();
    SetConsoleStream(NullStream());
    return 0;
}
