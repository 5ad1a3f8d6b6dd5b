// Producer k: after a delay it asks Io to write a random number and, once approved, draws the next one.
#include "system/processes/producer.h"

#include "runtime/host/random_source.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/signal_output.h"
#include "system/processes/family_steps.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/transition_steps.h"

namespace {

// State entered after the start and after each approved write; value 1 equals the restart symbol
// that jumps to inputOfState1, the walkingTime timer input.
constexpr std::int32_t kStateSiDLing = 1;
// State entered after a write request; value 2 equals the restart symbol of inputOfState2, the
// approveWrite input.
constexpr std::int32_t kStateForcedToWait = 2;

// numberToWrite lies in 0..100.
std::int32_t DrawNumberToWrite() { return DrawRandom() % 101; }

// Sends requestWrite to the first active Io instance. Io stores number as numberWritten, reports
// it with producerXWroteItemY and sends approveWrite to writer. Producer 4 holding 57 sends id 4,
// number 57 and its own Self.
void OutputRequestWrite(xProcessInstance* instance, const xProducerInstance* producer)
{
    auto* request = NewRequestToIo<xRequestWriteSignal>(&xQuorvex.requestWrite, instance);
    request->id = producer->myID;
    request->number = producer->numberToWrite;
    // writer must hold Self by now: case 6 sets it before the first timer is armed, and Io answers
    // to this PId.
    request->writer = producer->mahPID;
    OutputSignal(&request->header, nullptr);
}

// Every symbol label is a restart symbol: the function resumes at the symbol a hook stopped before,
// without calling that hook again. One function serves the family's ten members, instead of ten copies of it.
// The member comes as its nodes, which hold its constants: the transition reads them as it needs.
int RunProducer(xProcessInstance* instance, xProducerNodes& nodes)
{
    // Each member's k, firstDelay, laterDelay and baseLine come from its nodes, so one function
    // serves all members.
    const xProducerConstants& constants = nodes.constants;
    xProducerInstance* producer = AsProducer(instance);
    // Hooks get base plus a fixed offset: with baseLine b, the hook before symbol 4 reports b +
    // 18.
    const int base = constants.baseLine;
    // The usual entries, the inputs of the two states, are told apart by two comparisons before the jump
    // through the table of restart symbols that takes every other entry.
    const std::int32_t restart = instance->RestartAddress;
    if (restart == 1) goto inputOfState1;
    if (restart == 2) goto inputOfState2;
    // Entries 0 and 3 to 14 are restart symbols given to the hooks below; any other value is
    // refused at default.
    switch (restart) {
    case 0:
        BeginTransitionAt(instance, 0);
        producer->mahPID = xNullPId;
        // A stop returns with symbol 3 recorded, so the next call resumes at case 3 without
        // rerunning this hook.
        if (StopsBefore(instance, base, 3, 1)) return 1;
        [[fallthrough]];
    case 3:
        producer->myID = constants.k;
        TraceAssignment(instance, "myID := ", &producer->myID, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 18, 4, 0)) return 1;
        [[fallthrough]];
    case 4:
        // The first number is drawn at start so that the first request has one; a DrawRandom() of
        // 250 yields 250 % 101 = 48.
        producer->numberToWrite = DrawNumberToWrite();
        TraceAssignment(instance, "numberToWrite := ", &producer->numberToWrite, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 37, 5, 0)) return 1;
        [[fallthrough]];
    case 5:
        // firstDelay sets only the first wait; every later wait uses laterDelay at case 12.
        producer->someTime = MakeTime(constants.firstDelay, 0);
        TraceAssignment(instance, "someTime := ", &producer->someTime, &xDurationDescriptor);
        if (StopsBefore(instance, base + 56, 6, 0)) return 1;
        [[fallthrough]];
    case 6:
        // mahPID becomes Self before the timer is armed, so it is set before the first request
        // reads it as writer.
        producer->mahPID = instance->Self;
        TraceAssignment(instance, "mahPID := ", &producer->mahPID, &xPIdDescriptor);
        if (StopsBefore(instance, base + 74, 7, 0)) return 1;
        [[fallthrough]];
    case 7:
        // walkingTime keeps the armed timer's signal and nodes.walkingTime is the timer's node;
        // the timer input clears the pointer again.
        SetTimerAfter(instance, producer->someTime, &producer->walkingTime, &nodes.walkingTime);
        return StopsBeforeOrEnds(instance, base + 86, 8, 1, kStateSiDLing);
    case 8:
        return EndTransition(instance, kStateSiDLing);

    case 1:
    inputOfState1:
        // Clears walkingTime as the timer signal is consumed; the request then goes out, and the
        // producer waits in state 2 with no timer armed.
        if (BeginsTimerInputAndStopsBefore(instance, 1, &producer->walkingTime, base + 107, 9, 1)) return 1;
        [[fallthrough]];
    case 9:
        OutputRequestWrite(instance, producer);
        return StopsBeforeOrEnds(instance, base + 129, 10, 1, kStateForcedToWait);
    case 10:
        return EndTransition(instance, kStateForcedToWait);

    case 2:
    inputOfState2:
        // approveWrite carries no parameters, since Io sends a bare xSignalRecord, so the input
        // step copies nothing.
        if (BeginsAndStopsBefore(instance, 2, base + 149, 11, 1)) return 1;
        [[fallthrough]];
    case 11:
        // A new number is drawn only after Io approves the previous write, so each drawn number is
        // requested once.
        producer->numberToWrite = DrawNumberToWrite();
        TraceAssignment(instance, "numberToWrite := ", &producer->numberToWrite, &xIntegerDescriptor);
        if (StopsBefore(instance, base + 168, 12, 0)) return 1;
        [[fallthrough]];
    case 12:
        producer->someTime = MakeTime(constants.laterDelay, 0);
        TraceAssignment(instance, "someTime := ", &producer->someTime, &xDurationDescriptor);
        if (StopsBefore(instance, base + 187, 13, 0)) return 1;
        [[fallthrough]];
    case 13:
        // Rearms with laterDelay; the gap between writes is that delay plus the wait for approval.
        SetTimerAfter(instance, producer->someTime, &producer->walkingTime, &nodes.walkingTime);
        return StopsBeforeOrEnds(instance, base + 199, 14, 1, kStateSiDLing);
    case 14:
        return EndTransition(instance, kStateSiDLing);

    default:
        return RefuseTransition(instance);
    }
}

// value points at an int32; the result is true for 0..100 inclusive, so 0 and 100 pass while -1
// and 101 fail.
bool IsNumberToWrite(void* value)
{
    const std::int32_t number = *static_cast<const std::int32_t*>(value);
    return number >= 0 && number <= 100;
}

// k is 1-based, and index k - 1 picks the producer's iLikeToWriteSort node to report against. The
// value is returned unchanged, in range or not: with k 3 and value 120 the error names producer[2]
// and 120 is returned.
std::int32_t CheckNumberToWrite(std::int32_t value, int k)
{
    if (!IsNumberToWrite(&value)) ReportAssignmentRangeError(&xQuorvex.producer[k - 1].iLikeToWriteSort.head, &value);
    return value;
}

}  // namespace

// Every producer's node shares this function: it runs the transition of the member whose node the instance has.
int RunTransitionOfAnyProducer(xProcessInstance* instance)
{
    // processNode must be the process node inside a producer's record; MemberNodesOf reaches that
    // record by a cast whose layout is checked at compile time.
    return RunProducer(instance, MemberNodesOf<xProducerNodes>(instance->processNode));
}

// clang-format off
int RunTransitionOfProducer(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[0]); }
// Each member's function passes its fixed record at index k - 1: RunTransitionOfProducer2 uses
// xQuorvex.producer[1].
int RunTransitionOfProducer2(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[1]); }
int RunTransitionOfProducer3(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[2]); }
int RunTransitionOfProducer4(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[3]); }
int RunTransitionOfProducer5(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[4]); }
int RunTransitionOfProducer6(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[5]); }
int RunTransitionOfProducer7(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[6]); }
int RunTransitionOfProducer8(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[7]); }
int RunTransitionOfProducer9(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[8]); }
int RunTransitionOfProducer10(xProcessInstance* instance) { return RunProducer(instance, xQuorvex.producer[9]); }

void FreeVariablesOfProducer(xProcessInstance*) {}
void FreeVariablesOfProducer2(xProcessInstance*) {}
void FreeVariablesOfProducer3(xProcessInstance*) {}
void FreeVariablesOfProducer4(xProcessInstance*) {}
void FreeVariablesOfProducer5(xProcessInstance*) {}
void FreeVariablesOfProducer6(xProcessInstance*) {}
void FreeVariablesOfProducer7(xProcessInstance*) {}
void FreeVariablesOfProducer8(xProcessInstance*) {}
void FreeVariablesOfProducer9(xProcessInstance*) {}
void FreeVariablesOfProducer10(xProcessInstance*) {}

// All ten run the same 0..100 test and turn its bool into 1 or 0; entry k - 1 of
// xProducerFunctionTable points at the k-th.
int TestILikeToWriteOfProducer(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer2(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer3(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer4(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer5(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer6(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer7(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer8(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer9(void* value) { return IsNumberToWrite(value); }
int TestILikeToWriteOfProducer10(void* value) { return IsNumberToWrite(value); }

// Each passes its 1-based k, so this one reports against xQuorvex.producer[0] and the tenth
// reports against producer[9].
std::int32_t CheckILikeToWriteAssignOfProducer(std::int32_t value) { return CheckNumberToWrite(value, 1); }
std::int32_t CheckILikeToWriteAssignOfProducer2(std::int32_t value) { return CheckNumberToWrite(value, 2); }
std::int32_t CheckILikeToWriteAssignOfProducer3(std::int32_t value) { return CheckNumberToWrite(value, 3); }
std::int32_t CheckILikeToWriteAssignOfProducer4(std::int32_t value) { return CheckNumberToWrite(value, 4); }
std::int32_t CheckILikeToWriteAssignOfProducer5(std::int32_t value) { return CheckNumberToWrite(value, 5); }
std::int32_t CheckILikeToWriteAssignOfProducer6(std::int32_t value) { return CheckNumberToWrite(value, 6); }
std::int32_t CheckILikeToWriteAssignOfProducer7(std::int32_t value) { return CheckNumberToWrite(value, 7); }
std::int32_t CheckILikeToWriteAssignOfProducer8(std::int32_t value) { return CheckNumberToWrite(value, 8); }
std::int32_t CheckILikeToWriteAssignOfProducer9(std::int32_t value) { return CheckNumberToWrite(value, 9); }
std::int32_t CheckILikeToWriteAssignOfProducer10(std::int32_t value) { return CheckNumberToWrite(value, 10); }
// clang-format on

const xProducerConstants xProducerConstantTable[xFamilySize] = {
    {1, 1000, 950, 3663},  {2, 1001, 866, 4127}, {3, 1050, 966, 4592}, {4, 1055, 812, 5057}, {5, 1069, 987, 5522},
    {6, 1077, 1001, 5987}, {7, 1105, 861, 6452}, {8, 1121, 998, 6917}, {9, 1133, 777, 7382}, {10, 1140, 908, 7848},
};

// Entry i holds the functions whose transition uses xQuorvex.producer[i]; this order and the
// indices above must change together.
const xProducerFunctions xProducerFunctionTable[xFamilySize] = {
    {RunTransitionOfProducer, FreeVariablesOfProducer, TestILikeToWriteOfProducer},
    {RunTransitionOfProducer2, FreeVariablesOfProducer2, TestILikeToWriteOfProducer2},
    {RunTransitionOfProducer3, FreeVariablesOfProducer3, TestILikeToWriteOfProducer3},
    {RunTransitionOfProducer4, FreeVariablesOfProducer4, TestILikeToWriteOfProducer4},
    {RunTransitionOfProducer5, FreeVariablesOfProducer5, TestILikeToWriteOfProducer5},
    {RunTransitionOfProducer6, FreeVariablesOfProducer6, TestILikeToWriteOfProducer6},
    {RunTransitionOfProducer7, FreeVariablesOfProducer7, TestILikeToWriteOfProducer7},
    {RunTransitionOfProducer8, FreeVariablesOfProducer8, TestILikeToWriteOfProducer8},
    {RunTransitionOfProducer9, FreeVariablesOfProducer9, TestILikeToWriteOfProducer9},
    {RunTransitionOfProducer10, FreeVariablesOfProducer10, TestILikeToWriteOfProducer10},
};
