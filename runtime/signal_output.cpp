// SDL output, reduced for now to delivery into a live receiver's port: routing, input actions, discards
// and the output events are still to come.
#include "runtime/signal_output.h"

#include "runtime/scheduler.h"

namespace {

std::int32_t PortLength(xProcessInstance* instance)
{
    std::int32_t count = 0;
    const xSignalRecord* sentinel = InputPortOf(instance);
    for (const xSignalRecord* s = sentinel->next; s != sentinel; s = s->next)
        ++count;
    return count;
}

} // namespace

void AppendToInputPort(xProcessInstance* instance, xSignalRecord* signal)
{
    LinkSignalBefore(signal, InputPortOf(instance));
    xProcessNode* node = instance->processNode;
    xProcessNode* statistics = node->superType != nullptr ? node->superType : node;
    const std::int32_t length = PortLength(instance);
    if (length > statistics->maxPortLength)
        statistics->maxPortLength = length;
}

void InsertInReadyQueue(xProcessInstance* instance, int notAhead)
{
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    const std::int32_t priority = instance->processNode->priority;
    xProcessInstance* after = sentinel->prev;
    while (after != sentinel && priority < after->processNode->priority)
        after = after->prev;
    if (notAhead && after == sentinel)
        after = sentinel->next;
    LinkInstanceBefore(instance, after->next);
}

void OutputSignal(xSignalRecord* signal, xSymbolNode** /*via*/)
{
    if (!IsPIdAlive(signal->receiver)) {
        FreeSignal(&signal);
        return;
    }
    xProcessInstance* receiver = signal->receiver.local->instance;
    AppendToInputPort(receiver, signal);
    if (receiver->signalToConsume == nullptr && receiver->processNode != xKernel.xEnvProcessNode) {
        receiver->signalToConsume = signal;
        InsertInReadyQueue(receiver, 1);
    }
}
