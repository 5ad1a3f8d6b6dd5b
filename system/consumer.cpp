// Consumer k: every T seconds it asks Io for the last written number and stores the answer.
#include "system/consumer.h"

#include "runtime/signal_output.h"
#include "system/family_steps.h"
#include "system/quorvex_nodes.h"
#include "system/transition_steps.h"

namespace {

// The delay in whole seconds; the base line of the consumer's code in the generated source file.
struct xConsumerConstants {
    // Passed to MakeTime as seconds, with zero nanoseconds.
    std::int32_t delay;
    int baseLine;
};

// One row per family member, indexed by k - 1. Member 4 waits 1566 seconds, and its line numbers
// count from 10073.
constexpr xConsumerConstants kConsumerConstants[xFamilySize] = {
    {1000, 8942},  {1050, 9319},  {1100, 9696},  {1566, 10073}, {1025, 10450},
    {1911, 10827}, {1403, 11204}, {1721, 11581}, {1520, 11958}, {2000, 12336},
};

// These are the state numbers handed to EndTransition. RestartAddress 1 enters the timer input and
// 2 enters the approveRead input.
constexpr std::int32_t kStateSiDLing = 1;
constexpr std::int32_t kStateForcedWait = 2;

void OutputRequestRead(xProcessInstance* instance, const xConsumerInstance* consumer)
{
    // The request is addressed from this instance to the first active Io instance.
    xSignalRecord* signal = NewRequestToIo(&xQuorvex.requestRead, instance);
    auto* request = reinterpret_cast<xRequestReadSignal*>(signal);
    // The request carries this member's myID and the PId held in mahPID.
    request->id = consumer->myID;
    request->reader = consumer->mahPID;
    OutputSignal(signal, nullptr);
}

// Every symbol label is a restart symbol: the function resumes at the symbol a hook stopped before,
// without calling that hook again. One function serves the family: written out in each member's function it
// runs fewer instructions but takes longer, its ten copies crowding the processor's caches.
int RunConsumer(xProcessInstance* instance, int k)
{
    xConsumerInstance* consumer = AsConsumer(instance);
    // This member's own timer signal node, used each time the timer is set.
    xSignalDefNode* coolTimes = &xQuorvex.consumer[k - 1].coolTimes;
    const xConsumerConstants& constants = kConsumerConstants[k - 1];
    const int base = constants.baseLine;
    // Cases 0, 1 and 2 begin transitions; every other case is a restart point inside one of them.
    switch (instance->RestartAddress) {
    case 0:
        BeginTransitionAt(0);
        consumer->mahPID = xNullPId;
        // When StopsBefore holds, the function returns 1. The next call enters at case 3 and runs
        // the assignment it stopped before.
        if (StopsBefore(instance, base, 3, 1))
            return 1;
        [[fallthrough]];
    case 3:
        consumer->mahPID = instance->Self;
        TraceAssignment(instance, "mahPID := ", &consumer->mahPID, &xPIdDescriptor);
        if (StopsBefore(instance, base + 18, 4, 0))
            return 1;
        [[fallthrough]];
    case 4:
        consumer->stuffRead = 0;
        TraceAssignment(instance, "stuffRead := ", &consumer->stuffRead, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 37, 5, 0))
            return 1;
        [[fallthrough]];
    case 5:
        consumer->myID = k;
        TraceAssignment(instance, "myID := ", &consumer->myID, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 55, 6, 0))
            return 1;
        [[fallthrough]];
    case 6:
        // The table's delay becomes theseTimes: for k = 1 that is 1000 seconds and 0 nanoseconds.
        consumer->theseTimes = MakeTime(constants.delay, 0);
        TraceAssignment(instance, "theseTimes := ", &consumer->theseTimes, &xDurationDescriptor);
        if (StopsBefore(instance, base + 74, 7, 0))
            return 1;
        [[fallthrough]];
    case 7:
        // The timer coolTimes is set to expire theseTimes from now, through this member's timer
        // node.
        SetTimerAfter(instance, consumer->theseTimes, &consumer->coolTimes, coolTimes);
        if (StopsBefore(instance, base + 86, 8, 1))
            return 1;
        [[fallthrough]];
    case 8:
        // The start transition ends in state SiDLing.
        return EndTransition(instance, kStateSiDLing);

    case 1:
        // The timer's own signal is being consumed here, so the instance's timer field is cleared.
        BeginTimerInput(1, &consumer->coolTimes);
        if (StopsBefore(instance, base + 107, 9, 1))
            return 1;
        [[fallthrough]];
    case 9:
        // The read request carries myID and mahPID, set by the start transition.
        OutputRequestRead(instance, consumer);
        if (StopsBefore(instance, base + 127, 10, 1))
            return 1;
        [[fallthrough]];
    case 10:
        // The consumer waits in ForcedWait for Io's answer.
        return EndTransition(instance, kStateForcedWait);

    // The braces end approval's scope before case 11, because a jump to a case label may not pass
    // the initialization of a variable still in scope.
    case 2: {
        const auto* approval = reinterpret_cast<const xApproveReadSignal*>(
            ConsumedSignalOf(instance, &xQuorvex.approveRead));
        // A null result refuses the transition before BeginTransitionAt runs.
        if (approval == nullptr)
            return RefuseTransition(instance);
        BeginTransitionAt(2);
        // The number in the answer becomes stuffRead.
        consumer->stuffRead = approval->number;
        if (StopsBefore(instance, base + 149, 11, 1))
            return 1;
    }
        [[fallthrough]];
    case 11:
        // The timer is set again with the same delay, so a read is requested every theseTimes.
        SetTimerAfter(instance, consumer->theseTimes, &consumer->coolTimes, coolTimes);
        if (StopsBefore(instance, base + 161, 12, 1))
            return 1;
        [[fallthrough]];
    case 12:
        return EndTransition(instance, kStateSiDLing);

    default:
        // Any other restart address is refused.
        return RefuseTransition(instance);
    }
}

} // namespace

// clang-format off
int RunTransitionOfConsumer(xProcessInstance* instance) { return RunConsumer(instance, 1); }
// Each member's entry passes its own k, which picks its row of constants and its timer node.
int RunTransitionOfConsumer2(xProcessInstance* instance) { return RunConsumer(instance, 2); }
int RunTransitionOfConsumer3(xProcessInstance* instance) { return RunConsumer(instance, 3); }
int RunTransitionOfConsumer4(xProcessInstance* instance) { return RunConsumer(instance, 4); }
int RunTransitionOfConsumer5(xProcessInstance* instance) { return RunConsumer(instance, 5); }
int RunTransitionOfConsumer6(xProcessInstance* instance) { return RunConsumer(instance, 6); }
int RunTransitionOfConsumer7(xProcessInstance* instance) { return RunConsumer(instance, 7); }
int RunTransitionOfConsumer8(xProcessInstance* instance) { return RunConsumer(instance, 8); }
int RunTransitionOfConsumer9(xProcessInstance* instance) { return RunConsumer(instance, 9); }
int RunTransitionOfConsumer10(xProcessInstance* instance) { return RunConsumer(instance, 10); }

// Each of these does nothing; the table still holds one for each member.
void FreeVariablesOfConsumer(xProcessInstance*) {}
void FreeVariablesOfConsumer2(xProcessInstance*) {}
void FreeVariablesOfConsumer3(xProcessInstance*) {}
void FreeVariablesOfConsumer4(xProcessInstance*) {}
void FreeVariablesOfConsumer5(xProcessInstance*) {}
void FreeVariablesOfConsumer6(xProcessInstance*) {}
void FreeVariablesOfConsumer7(xProcessInstance*) {}
void FreeVariablesOfConsumer8(xProcessInstance*) {}
void FreeVariablesOfConsumer9(xProcessInstance*) {}
void FreeVariablesOfConsumer10(xProcessInstance*) {}
// clang-format on

const xConsumerFunctions xConsumerFunctionTable[xFamilySize] = {
    {RunTransitionOfConsumer, FreeVariablesOfConsumer},   {RunTransitionOfConsumer2, FreeVariablesOfConsumer2},
    {RunTransitionOfConsumer3, FreeVariablesOfConsumer3}, {RunTransitionOfConsumer4, FreeVariablesOfConsumer4},
    {RunTransitionOfConsumer5, FreeVariablesOfConsumer5}, {RunTransitionOfConsumer6, FreeVariablesOfConsumer6},
    {RunTransitionOfConsumer7, FreeVariablesOfConsumer7}, {RunTransitionOfConsumer8, FreeVariablesOfConsumer8},
    {RunTransitionOfConsumer9, FreeVariablesOfConsumer9}, {RunTransitionOfConsumer10, FreeVariablesOfConsumer10},
};
