// Pieces of MSC lines: instance names, the time and reference comments, timer and create parameters, quotes.
#include "monitor/trace/msc_log.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/step_state.h"
#include "monitor/trace/msc_truncation.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/address_slot.h"
#include "runtime/host/host.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_writer.h"

namespace {

bool IsEnvironmentEnd(xPId pid)
{
    return pid.globalNode != GetGlobalNodeNumber() || pid.local == xKernel.xEnvPId.local;
}

bool IsWithoutInstance(xPId pid) { return IsNullPId(pid) || IsPIdEqual(pid, xNotDefinedPId); }

// The time comment is the same on every line until time moves on: it is made once per time.
struct xNowComment {
    xTime time;
    std::uint32_t length;  // 0: nothing kept
    alignas(16) char text[64];
};

xNowComment nowComment;

bool IsCommentOf(const xNowComment& comment, xTime time)
{
    return comment.length != 0 && comment.time.seconds == time.seconds && comment.time.nanoseconds == time.nanoseconds;
}

// The name "%s_%d_%d" of a process instance is made at its first line and then copied: it stays valid while
// the identity record, its process, instance number and serial are those it was made of (a stopped
// instance's record may serve another identity, and a new log gives a new serial).
struct xInstanceName {
    const xLocalPId* local;
    const char* process;
    std::int32_t instanceNumber;
    std::int32_t mscSerial;
    std::uint32_t length;  // 0: nothing kept
    alignas(16) char text[48];
};

constexpr int kKeptNameBits = 6;
xInstanceName keptNames[2U << kKeptNameBits];

bool IsNameOf(const xInstanceName& name, const xLocalPId* local, const char* process)
{
    return name.length != 0 && name.local == local && name.process == process &&
           name.instanceNumber == local->instanceNumber && name.mscSerial == local->mscSerial;
}

// Made once, apart from the copy that serves every later line.
[[gnu::noinline]] void MakeProcessInstanceName(const xLocalPId* local, const char* process, xInstanceName& kept)
{
    const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
    AppendMscName(process);
    AppendMscText("_");
    AppendMscNumber(local->instanceNumber);
    AppendMscText("_");
    AppendMscNumber(local->mscSerial);
    KeepLastMscPiece(kept, start);
    kept.local = local;
    kept.process = process;
    kept.instanceNumber = local->instanceNumber;
    kept.mscSerial = local->mscSerial;
}

void AppendProcessInstanceName(const xLocalPId* local)
{
    const xProcessInstance* instance = local->instance;
    const char* process = instance != nullptr ? instance->processNode->head.name : "";
    AppendKeptPiece(
        keptNames, AddressSlot(local, kKeptNameBits),
        [local, process](const xInstanceName& name) { return IsNameOf(name, local, process); },
        [local, process](xInstanceName& kept) { MakeProcessInstanceName(local, process, kept); });
}

// The name of every end that is not the environment; false when the end is the environment.
bool AppendNonEnvironmentName(xPId pid, const xMscEnd& end)
{
    if (IsWithoutInstance(pid)) {
        AppendMscText("NULL");
        return true;
    }
    if (end.block != nullptr) {
        AppendMscName(end.block->head.name);
        AppendMscText("_");
        AppendMscNumber(end.block->mscSerial);
        return true;
    }
    if (end.level <= 0) {
        AppendMscText("Void_");
        AppendMscNumber(xMonitor.mscLog.voidInstance);
        return true;
    }
    if (IsEnvironmentEnd(pid)) return false;
    AppendProcessInstanceName(pid.local);
    return true;
}

xTime MscNow() { return StepState().inMonitor ? StepState().entryNow : GetNow(); }

xChannelNode* FirstChannel(xSymbolNode** path, int from, int to, int step)
{
    xChannelNode* found = nullptr;
    for (int i = from; i != to + step; i += step)
        if (path[i] != nullptr && path[i]->kind == xChannelEC) {
            found = NodeAs<xChannelNode>(path[i]);
            if (step > 0) break;
        }
    return found;
}

void AppendFormalParams(xProcessNode* process, xSignalRecord* startup, bool* first, int depth)
{
    if (process->superType != nullptr) AppendFormalParams(process->superType, startup, first, depth + 1);
    for (xSymbolNode* child = process->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xFormalParameterEC) continue;
        auto* parameter = NodeAs<xVariableNode>(child);
        AppendMscText(*first ? " (" : ", ");
        *first = false;
        WriteValue(xMonitor.mscLog.line, reinterpret_cast<char*>(startup) + parameter->exportOffset,
                   parameter->sortDescriptor);
    }
    if (depth == 1 && !*first) AppendMscText(")");
}

// The reference comment " #ZYTREF(...)" of a symbol, made at its first line and then copied. Reference texts
// are the system's constant texts: a reference function answers the same text for a symbol number every time,
// so a comment is kept by what names it, the function and number of a reference not asked yet or the text of
// one already known.
struct xKeptReference {
    std::uintptr_t key;  // the function or the text
    std::int32_t symbolNumber;
    std::int32_t pending;
    std::uint32_t length;  // 0: nothing kept
    alignas(16) char text[112];
};

constexpr int kKeptReferenceBits = 8;
xKeptReference keptReferences[2U << kKeptReferenceBits];

std::uintptr_t KeyOf(const xSymbolRef& symbol) { return reinterpret_cast<std::uintptr_t>(symbol.text); }

// The number, put above every address bit, spreads the symbols of one unit over the slots.
std::size_t KeptReferenceSlot(const xSymbolRef& symbol)
{
    const std::uintptr_t mixed = KeyOf(symbol) ^ (static_cast<std::uintptr_t>(symbol.symbolNumber) << 48);
    return AddressSlot(reinterpret_cast<const void*>(mixed), kKeptReferenceBits);
}

bool IsReferenceOf(const xKeptReference& kept, const xSymbolRef& symbol)
{
    return kept.length != 0 && kept.key == KeyOf(symbol) && kept.symbolNumber == symbol.symbolNumber &&
           kept.pending == symbol.pending;
}

[[gnu::noinline]] void MakeReferenceComment(xSymbolRef& symbol, xKeptReference& kept)
{
    const xSymbolRef named = symbol;  // asking for the text fixes it in symbol
    const char* reference = SymbolReferenceText(symbol);
    const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
    AppendMscText(" ");
    if (reference != nullptr) AppendMscText(reference);
    KeepLastMscPiece(kept, start);
    kept.key = KeyOf(named);
    kept.symbolNumber = named.symbolNumber;
    kept.pending = named.pending;
}

void AppendReferenceComment(xSymbolRef& symbol)
{
    AppendKeptPiece(
        keptReferences, KeptReferenceSlot(symbol),
        [&symbol](const xKeptReference& entry) { return IsReferenceOf(entry, symbol); },
        [&symbol](xKeptReference& kept) { MakeReferenceComment(symbol, kept); });
}

}  // namespace

void AppendMscInstanceName(xPId pid) { AppendMscInstanceName(pid, GetMscEnd(pid)); }

void AppendMscInstanceName(xPId pid, const xMscEnd& end)
{
    if (!AppendNonEnvironmentName(pid, end)) AppendMscText("env_0");
}

void AppendMscSignalInstanceName(xPId pid, const xMscEnd& end, xSignalRecord* signal)
{
    if (AppendNonEnvironmentName(pid, end)) return;
    if (xMonitor.mscLog.traceChannels == 1 && signal->channel != nullptr)
        AppendMscName(signal->channel->head.name);
    else
        AppendMscText("env_0");
}

void AppendMscOutputEndName(xPId pid, const xMscEnd& end, xSignalRecord* signal, int isSender, xSymbolNode** path,
                            int count)
{
    if (xMonitor.mscLog.traceChannels == 1 && path != nullptr && count >= 0 && !IsWithoutInstance(pid) &&
        IsEnvironmentEnd(pid)) {
        xChannelNode* channel = isSender ? FirstChannel(path, 0, count - 1, 1) : FirstChannel(path, count, 0, -1);
        if (channel != nullptr) signal->channel = channel;
    }
    AppendMscSignalInstanceName(pid, end, signal);
}

namespace {

[[gnu::noinline]] void MakeNowComment(xTime now)
{
    const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
    AppendMscText(" #ZYTNOW(");
    WriteTimeText(xMonitor.mscLog.line, now);
    AppendMscText(")");
    KeepLastMscPiece(nowComment, start);
    nowComment.time = now;
}

}  // namespace

void AppendMscNow()
{
    const xTime now = MscNow();
    if (IsCommentOf(nowComment, now))
        AppendMscKeptText(nowComment.text, nowComment.length);
    else
        MakeNowComment(now);
}

void AppendMscNowAndRef()
{
    AppendMscNow();
    if (!StepState().inMonitor) AppendReferenceComment(RunPosition.CurrentSymbolRef);
}

void AppendMscNowAndPreviousRef()
{
    AppendMscNow();
    if (!StepState().inMonitor) AppendReferenceComment(RunPosition.PreviousSymbolRef);
}

void AppendMscParamComment(xSignalRecord* timer)
{
    if (!HasSignalParameters(timer)) return;
    AppendMscText(" #ZYTMSCPAR");
    MCATSignalParams(timer);
}

void AppendMscCreateParams(xPId pid, xSignalRecord* startupSignal)
{
    if (pid.local == nullptr || pid.local->instance == nullptr || startupSignal == nullptr) return;
    bool first = true;
    AppendFormalParams(pid.local->instance->processNode, startupSignal, &first, 1);
}

void DoubleQuotesInText(xTextBuffer buffer)
{
    const std::uint32_t length = TextBufferLength(buffer);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        count += TextBufferText(buffer)[i] == '\'' ? 1 : 0;
    if (count == 0 || GrowTextBuffer(buffer, length + count + 1) != 0) return;
    char* text = TextBufferText(buffer);
    // From the end, so that every character moves once.
    for (std::uint32_t from = length, to = length + count; from > 0;) {
        const char c = text[--from];
        text[--to] = c;
        if (c == '\'') text[--to] = c;
    }
    (*buffer)->length = length + count;
}
