// Parameter lists of MSC lines, cut to the length "ZYTMSCMAXPARAMLENGTH" allows with their brackets and quotes closed.
#include "monitor/trace/msc_truncation.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/value_writer.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// Writes a signal's parameters in brackets into the MSC line, reading the length limit from this
// environment variable on first use. With no variable every value is written, and with a limit of
// 0 only the empty brackets appear. Otherwise values are appended until the text passes the limit.
// The text is then cut to the limit with dots at its end, and the brackets and quotes left open in
// the kept part are closed by a scan that keeps a stack of closers.
constexpr const char* kVariableName = "ZYTMSCMAXPARAMLENGTH";

// Where the balancing scan is: outside, inside brackets (or just after a closed text), inside a text.
enum class xScanMode { Outside, InBrackets, InDoubleQuotes, InSingleQuotes };

void ReadLimitOnce()
{
    // maxParamState stays kMaxParamNotRead until the first call, so the environment is read once
    // per run of the state.
    if (xMonitor.mscLog.maxParamState != kMaxParamNotRead) return;
    const char* text = std::getenv(kVariableName);
    if (text == nullptr) {
        xMonitor.mscLog.maxParamState = 0;
        return;
    }
    // An illegal value also sets state 1, with a length of 0, so such a value gives empty
    // brackets.
    xMonitor.mscLog.maxParamState = 1;
    const xParamLengthSetting setting = ParseMaxParamLength(text);
    if (!setting.legal) {
        PrintFormatted("Warning: Environment variable %s has illegal value '%s'\n", kVariableName, text);
        PrintText("         Value '0' is used instead as max MSC trace parameter length\n");
    }
    xMonitor.mscLog.maxParamLength = setting.length;
}

void WriteParameter(xSignalRecord* record, xSignalParameterNode* parameter)
{
    WriteValue(xMonitor.mscLog.line, reinterpret_cast<char*>(record) + parameter->offset, parameter->sortDescriptor);
}

std::uint32_t LengthAfter(std::uint32_t start) { return TextBufferLength(xMonitor.mscLog.line) - start; }

// Each value is followed by ", " when another one comes.
xSignalParameterNode* AppendValue(xSignalRecord* record, xSignalParameterNode* parameter)
{
    WriteParameter(record, parameter);
    xSignalParameterNode* next = NextSignalParameter(parameter->head.nextSibling);
    if (next != nullptr) AppendMscText(", ");
    return next;
}

void AppendAllValues(xSignalRecord* record, xSignalParameterNode* first)
{
    for (xSignalParameterNode* p = first; p != nullptr;)
        p = AppendValue(record, p);
}

// Writing stops at the first value that makes the text longer than the limit.
void AppendValuesUpTo(xSignalRecord* record, xSignalParameterNode* first, std::uint32_t start, std::uint32_t limit)
{
    // The length is checked before each value, so the last value written may pass the limit; the
    // caller cuts the text afterwards.
    for (xSignalParameterNode* p = first; p != nullptr && LengthAfter(start) <= limit;)
        p = AppendValue(record, p);
}

void CutToLimit(std::uint32_t start, std::uint32_t limit)
{
    // Example with limit 10: the text is cut to start+7 and "..." is appended, giving exactly 10
    // characters. With limit 2 only ".." is written and no brackets are closed.
    const std::uint32_t dots = limit >= 3 ? 3 : limit;
    (*xMonitor.mscLog.line)->length = start + limit - dots;
    AppendText(xMonitor.mscLog.line, "...", dots);
    // Only the limit-3 characters before the dots are scanned. The closers are appended after
    // them, so the final text may be longer than the limit.
    if (limit > 3) CloseOpenedBrackets(xMonitor.mscLog.line, start, limit - 3);
}

void Pop(std::string& pending)
{
    if (!pending.empty()) pending.pop_back();
}

// One quote character c of the kept text at position i; answers the position of the last character used.
std::uint32_t ScanQuote(const char* text, std::uint32_t i, std::uint32_t end, xScanMode& mode, xScanMode quoted,
                        std::string& pending)
{
    const char c = text[i];
    // An opening quote pushes itself as its own closer.
    if (mode == xScanMode::Outside || mode == xScanMode::InBrackets) {
        pending.push_back(c);
        mode = quoted;
    } else if (mode == quoted) {
        // A doubled quote inside the text does not end it.
        if (i + 1 < end && text[i + 1] == c) return i + 1;
        Pop(pending);
        // After a closed text the mode is InBrackets even at depth 0.
        mode = xScanMode::InBrackets;
    }
    return i;
}

}  // namespace

xParamLengthSetting ParseMaxParamLength(const char* text)
{
    const char* at = text;
    // Leading blanks and one sign are skipped. Digits are read up to the first other character,
    // and anything after them is ignored, so "12abc" gives 12.
    while (*at == ' ' || *at == '\t')
        ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    std::uint64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
        if (value <= kMaxParamLengthLimit) value = value * 10 + static_cast<std::uint64_t>(*at - '0');
    // A non-zero negative value is illegal. So is a zero whose text does not start with '0': "0"
    // is legal, but "abc", " 0" and "-0" are not.
    if ((negative && value > 0) || (value == 0 && text[0] != '0')) return {0, false};
    return {static_cast<std::uint32_t>(value > kMaxParamLengthLimit ? kMaxParamLengthLimit : value), true};
}

void MCATSignalParams(xSignalRecord* record)
{
    xSignalParameterNode* first = FirstSignalParameter(record);
    if (first == nullptr) return;
    AppendMscText("(");
    ReadLimitOnce();
    if (xMonitor.mscLog.maxParamState == 0) {
        AppendAllValues(record, first);
    } else if (xMonitor.mscLog.maxParamLength > 0) {
        const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
        AppendValuesUpTo(record, first, start, xMonitor.mscLog.maxParamLength);
        if (LengthAfter(start) > xMonitor.mscLog.maxParamLength) CutToLimit(start, xMonitor.mscLog.maxParamLength);
    }
    AppendMscText(")");
}

void CloseOpenedBrackets(xTextBuffer line, std::uint32_t start, std::uint32_t kept)
{
    const char* text = TextBufferText(line) + start;
    std::string pending;  // never longer than the characters scanned
    xScanMode mode = xScanMode::Outside;
    int open = 0;
    for (std::uint32_t i = 0; i < kept; ++i) {
        const char c = text[i];
        if (c == '(' && (mode == xScanMode::Outside || mode == xScanMode::InBrackets)) {
            pending.push_back(')');
            ++open;
            mode = xScanMode::InBrackets;
        } else if (c == ')' && (mode == xScanMode::Outside || mode == xScanMode::InBrackets)) {
            // A ')' with no open bracket is reported and skipped, leaving the stack unchanged.
            if (open == 0) {
                PrintText("Warning: MCATSignalParams - too many ending ')' \n");
                continue;
            }
            Pop(pending);
            if (--open == 0) mode = xScanMode::Outside;
        } else if (c == '"' && mode != xScanMode::InSingleQuotes) {
            i = ScanQuote(text, i, kept, mode, xScanMode::InDoubleQuotes, pending);
        } else if (c == '\'' && mode != xScanMode::InDoubleQuotes) {
            i = ScanQuote(text, i, kept, mode, xScanMode::InSingleQuotes, pending);
        }
    }
    // The closers are appended from the innermost out. For example, the kept text (a, "b has the
    // stack )" and gets ") appended.
    for (auto closer = pending.rbegin(); closer != pending.rend(); ++closer)
        AppendChar(line, *closer);
}
