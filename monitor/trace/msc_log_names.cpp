// Pieces of MSC lines: instance names, the time and reference comments, timer and create parameters, quotes.
#include "monitor/trace/msc_log.h"

#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/step_state.h"
#include "monitor/trace/msc_truncation.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/host.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_writer.h"

#include <cstring>

namespace {

bool IsEnvironmentEnd(xPId pid)
{
    return pid.globalNode != GetGlobalNodeNumber() || pid.local == xKernel.xEnvPId.local;
}

bool IsWithoutInstance(xPId pid) { return IsNullPId(pid) || IsPIdEqual(pid, xNotDefinedPId); }

// The name of every end that is not the environment; false when the end is the environment.
bool AppendNonEnvironmentName(xPId pid)
{
    if (IsWithoutInstance(pid)) {
        AppendMscText("NULL");
        return true;
    }
    if (xBlockNode* block = GetMscBlockInstance(pid)) {
        AppendMscFormatted("%s_%d", block->head.name, block->mscSerial);
        return true;
    }
    if (GetMscTraceLevel(pid) <= 0) {
        AppendMscFormatted("Void_%d", MscLog.voidInstance);
        return true;
    }
    if (IsEnvironmentEnd(pid)) return false;
    const xProcessInstance* instance = pid.local->instance;
    const char* process = instance != nullptr ? instance->processNode->head.name : "";
    AppendMscFormatted("%s_%d_%d", process, pid.local->instanceNumber, pid.local->mscSerial);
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
        WriteValue(MscLog.line, reinterpret_cast<char*>(startup) + parameter->exportOffset, parameter->sortDescriptor);
    }
    if (depth == 1 && !*first) AppendMscText(")");
}

}  // namespace

void AppendMscInstanceName(xPId pid)
{
    if (!AppendNonEnvironmentName(pid)) AppendMscText("env_0");
}

void AppendMscSignalInstanceName(xPId pid, xSignalRecord* signal)
{
    if (AppendNonEnvironmentName(pid)) return;
    if (MscLog.traceChannels == 1 && signal->channel != nullptr)
        AppendMscText(signal->channel->head.name);
    else
        AppendMscText("env_0");
}

void AppendMscOutputEndName(xPId pid, xSignalRecord* signal, int isSender, xSymbolNode** path, int count)
{
    if (MscLog.traceChannels == 1 && path != nullptr && count >= 0 && !IsWithoutInstance(pid) &&
        IsEnvironmentEnd(pid)) {
        xChannelNode* channel = isSender ? FirstChannel(path, 0, count - 1, 1) : FirstChannel(path, count, 0, -1);
        if (channel != nullptr) signal->channel = channel;
    }
    AppendMscSignalInstanceName(pid, signal);
}

void AppendMscNow()
{
    AppendMscText(" #ZYTNOW(");
    WriteTimeText(MscLog.line, MscNow());
    AppendMscText(")");
}

void AppendMscNowAndRef()
{
    AppendMscNow();
    if (StepState().inMonitor) return;
    const char* reference = SymbolReferenceText(RunPosition.CurrentSymbolRef);
    AppendMscFormatted(" %s", reference != nullptr ? reference : "");
}

void AppendMscNowAndPreviousRef()
{
    AppendMscNow();
    if (StepState().inMonitor) return;
    const char* reference = SymbolReferenceText(RunPosition.PreviousSymbolRef);
    AppendMscFormatted(" %s", reference != nullptr ? reference : "");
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
