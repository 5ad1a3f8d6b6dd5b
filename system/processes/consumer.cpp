// Consumer k: every T seconds it asks Io for the last written number and stores the answer.
#include "system/processes/consumer.h"

#include "runtime/kernel/signal_output.h"
#include "system/processes/family_steps.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/transition_steps.h"

namespace {

// State entered at the end of the start transition and after each approval; its value 1 equals the
// restart symbol that jumps to inputOfState1, the coolTimes timer input.
constexpr std::int32_t kStateSiDLing = 1;
// State entered after a read request is sent; its value 2 equals the restart symbol that jumps to
// inputOfState2, the approveRead input.
constexpr std::int32_t kStateForcedWait = 2;

// Sends requestRead to the first active Io instance. Io keeps reader as readPID and addresses its
// approveRead there, so mahPID must already hold Self; case 3 sets it before the first timer is
// armed. For consumer 3 the request carries id 3 and that instance's Self.
void OutputRequestRead(xProcessInstance* instance, const xConsumerInstance* consumer)
{
    auto* request = NewRequestToIo<xRequestReadSignal>(&xQuorvex.requestRead, instance);
    request->id = consumer->myID;
    request->reader = consumer->mahPID;
    OutputSignal(&request->header, nullptr);
}

// Every symbol label is a restart symbol: the function resumes at the symbol a hook stopped before,
// without calling that hook again. One function serves the family's ten members, instead of ten copies of it.
// The member comes as its nodes, which hold its constants: the transition reads them as it needs.
int RunConsumer(xProcessInstance* instance, xConsumerNodes& nodes)
{
    // The constants come from the member's nodes, so the same code serves every member: k becomes
    // myID, delay sets the timer's duration and baseLine offsets the lines given to hooks.
    const xConsumerConstants& constants = nodes.constants;
    xConsumerInstance* consumer = AsConsumer(instance);
    const int base = constants.baseLine;
    // The usual entries, the inputs of the two states, are told apart by two comparisons before the jump
    // through the table of restart symbols that takes every other entry.
    const std::int32_t restart = instance->RestartAddress;
    if (restart == 1) goto inputOfState1;
    if (restart == 2) goto inputOfState2;
    // Every other entry is a restart symbol given to a hook below: 0 starts the process and 3 to
    // 12 resume after a stop. Any other value reaches default and is refused.
    switch (restart) {
    case 0:
        BeginTransitionAt(instance, 0);
        consumer->mahPID = xNullPId;
        // A stop returns with symbol 3 recorded, so the next call resumes at case 3 without
        // repeating the assignment above.
        if (StopsBefore(instance, base, 3, 1)) return 1;
        [[fallthrough]];
    case 3:
        consumer->mahPID = instance->Self;
        TraceAssignment(instance, "mahPID := ", &consumer->mahPID, &xPIdDescriptor);
        if (StopsBefore(instance, base + 18, 4, 0)) return 1;
        [[fallthrough]];
    case 4:
        // stuffRead holds the last number Io approved and stays 0 until the first approveRead
        // arrives.
        consumer->stuffRead = 0;
        TraceAssignment(instance, "stuffRead := ", &consumer->stuffRead, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 37, 5, 0)) return 1;
        [[fallthrough]];
    case 5:
        // myID goes out as the id of every requestRead, and Io reports it with consumerXReadItemY.
        consumer->myID = constants.k;
        TraceAssignment(instance, "myID := ", &consumer->myID, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 55, 6, 0)) return 1;
        [[fallthrough]];
    case 6:
        // theseTimes is computed once here and reused at case 11, so every wait of this member has
        // the same length.
        consumer->theseTimes = MakeTime(constants.delay, 0);
        TraceAssignment(instance, "theseTimes := ", &consumer->theseTimes, &xDurationDescriptor);
        if (StopsBefore(instance, base + 74, 7, 0)) return 1;
        [[fallthrough]];
    case 7:
        SetTimerAfter(instance, consumer->theseTimes, &consumer->coolTimes, &nodes.coolTimes);
        // Either stops before symbol 8, after which case 8 ends the transition in the idle state,
        // or ends it in that state now.
        return StopsBeforeOrEnds(instance, base + 86, 8, 1, kStateSiDLing);
    case 8:
        return EndTransition(instance, kStateSiDLing);

    case 1:
    inputOfState1:
        if (BeginsTimerInputAndStopsBefore(instance, 1, &consumer->coolTimes, base + 107, 9, 1)) return 1;
        [[fallthrough]];
    case 9:
        // The consumer then waits in state 2 with no timer armed; the next timer is set only after
        // Io approves.
        OutputRequestRead(instance, consumer);
        return StopsBeforeOrEnds(instance, base + 127, 10, 1, kStateForcedWait);
    case 10:
        return EndTransition(instance, kStateForcedWait);

    case 2:
    inputOfState2 : {
        // When ConsumedSignalOf yields null for approveRead, the transition is refused, so state 2
        // moves on only with an approval.
        const auto* approval =
            reinterpret_cast<const xApproveReadSignal*>(ConsumedSignalOf(instance, &xQuorvex.approveRead));
        if (approval == nullptr) return RefuseTransition(instance);
        // The number is copied into stuffRead as the signal is consumed; from symbol 11 on the
        // signal is not read, so a resume at case 11 does not need it.
        if (BeginsAndStopsBefore(instance, 2, base + 149, 11, 1,
                                 [consumer, approval] { consumer->stuffRead = approval->number; }))
            return 1;
    }
        [[fallthrough]];
    case 11:
        // Rearms with the same theseTimes, so the gap between two requests is theseTimes plus the
        // wait for Io's approval.
        SetTimerAfter(instance, consumer->theseTimes, &consumer->coolTimes, &nodes.coolTimes);
        return StopsBeforeOrEnds(instance, base + 161, 12, 1, kStateSiDLing);
    case 12:
        return EndTransition(instance, kStateSiDLing);

    default:
        return RefuseTransition(instance);
    }
}

}  // namespace

// Every consumer's node shares this function: it runs the transition of the member whose node the instance has.
int RunTransitionOfAnyConsumer(xProcessInstance* instance)
{
    // processNode must be the process node inside a consumer's record; MemberNodesOf reaches that
    // record by a cast whose layout is checked at compile time.
    return RunConsumer(instance, MemberNodesOf<xConsumerNodes>(instance->processNode));
}

// clang-format off
int RunTransitionOfConsumer(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[0]); }
// Each member's function passes its fixed record at index k - 1: RunTransitionOfConsumer2 uses
// xQuorvex.consumer[1].
int RunTransitionOfConsumer2(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[1]); }
int RunTransitionOfConsumer3(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[2]); }
int RunTransitionOfConsumer4(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[3]); }
int RunTransitionOfConsumer5(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[4]); }
int RunTransitionOfConsumer6(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[5]); }
int RunTransitionOfConsumer7(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[6]); }
int RunTransitionOfConsumer8(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[7]); }
int RunTransitionOfConsumer9(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[8]); }
int RunTransitionOfConsumer10(xProcessInstance* instance) { return RunConsumer(instance, xQuorvex.consumer[9]); }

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

const xConsumerConstants xConsumerConstantTable[xFamilySize] = {
    {1, 1000, 8942},  {2, 1050, 9319},  {3, 1100, 9696},  {4, 1566, 10073}, {5, 1025, 10450},
    {6, 1911, 10827}, {7, 1403, 11204}, {8, 1721, 11581}, {9, 1520, 11958}, {10, 2000, 12336},
};

// Entry i holds the functions whose transition uses xQuorvex.consumer[i], so this order and the
// indices above must change together.
const xConsumerFunctions xConsumerFunctionTable[xFamilySize] = {
    {RunTransitionOfConsumer, FreeVariablesOfConsumer},   {RunTransitionOfConsumer2, FreeVariablesOfConsumer2},
    {RunTransitionOfConsumer3, FreeVariablesOfConsumer3}, {RunTransitionOfConsumer4, FreeVariablesOfConsumer4},
    {RunTransitionOfConsumer5, FreeVariablesOfConsumer5}, {RunTransitionOfConsumer6, FreeVariablesOfConsumer6},
    {RunTransitionOfConsumer7, FreeVariablesOfConsumer7}, {RunTransitionOfConsumer8, FreeVariablesOfConsumer8},
    {RunTransitionOfConsumer9, FreeVariablesOfConsumer9}, {RunTransitionOfConsumer10, FreeVariablesOfConsumer10},
};
