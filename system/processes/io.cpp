// Io: serves one write and then one read request in turn, reports each to the environment, answers it.
#include "system/processes/io.h"

#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/signal_pools.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/transition_steps.h"

namespace {

constexpr std::int32_t kStatePhase1 = 1;
constexpr std::int32_t kStatePhase2 = 2;

// The environment's single instance, or NULL when it has none.
xPId Environment() { return FirstActiveInstanceOf(&xEnvNode); }

// Inline: each report is one of the two outputs of an Io transition.
[[gnu::always_inline]] inline void OutputReport(xSignalDefNode* node, xProcessInstance* instance, std::int32_t id,
                                                std::int32_t number)
{
    auto* report = AllocateSignalOfType<xReportSignal>(node, Environment(), instance->Self);
    report->id = id;
    report->number = number;
    OutputSignal(&report->header, nullptr);
}

// Every symbol label is a restart symbol: the function resumes at the symbol a hook stopped before,
// without calling that hook again.
int RunIo(xProcessInstance* instance)
{
    xIoInstance* io = AsIo(instance);
    // The usual entries, the inputs of the two states, are told apart by two comparisons before the jump
    // through the table of restart symbols that takes every other entry.
    const std::int32_t restart = instance->RestartAddress;
    if (restart == 1) goto inputOfState1;
    if (restart == 2) goto inputOfState2;
    switch (restart) {
    case 0:
        BeginTransitionAt(instance, 0);
        io->writePID = xNullPId;
        io->readPID = xNullPId;
        return StopsBeforeOrEnds(instance, 8515, 3, 1, kStatePhase1);
    case 3:
        return EndTransition(instance, kStatePhase1);

    case 1:
    inputOfState1 : {
        const auto* request =
            reinterpret_cast<const xRequestWriteSignal*>(ConsumedSignalOf(instance, &xQuorvex.requestWrite));
        if (request == nullptr) return RefuseTransition(instance);
        if (BeginsAndStopsBefore(instance, 1, 8541, 4, 1, [io, request] {
                io->writeID = request->id;
                io->numberWritten = request->number;
                io->writePID = request->writer;
            }))
            return 1;
    }
        [[fallthrough]];
    case 4:
        OutputReport(&xQuorvex.producerXWroteItemY, instance, io->writeID, io->numberWritten);
        if (StopsBefore(instance, 8561, 5, 1)) return 1;
        [[fallthrough]];
    case 5:
        OutputSignal(AllocateSignalOfType<xSignalRecord>(&xQuorvex.approveWrite, io->writePID, instance->Self),
                     nullptr);
        return StopsBeforeOrEnds(instance, 8576, 6, 1, kStatePhase2);
    case 6:
        return EndTransition(instance, kStatePhase2);

    case 2:
    inputOfState2 : {
        const auto* request =
            reinterpret_cast<const xRequestReadSignal*>(ConsumedSignalOf(instance, &xQuorvex.requestRead));
        if (request == nullptr) return RefuseTransition(instance);
        if (BeginsAndStopsBefore(instance, 2, 8600, 7, 1, [io, request] {
                io->readID = request->id;
                io->readPID = request->reader;
            }))
            return 1;
    }
        [[fallthrough]];
    case 7:
        OutputReport(&xQuorvex.consumerXReadItemY, instance, io->readID, io->numberWritten);
        if (StopsBefore(instance, 8620, 8, 1)) return 1;
        [[fallthrough]];
    case 8: {
        auto* approval = AllocateSignalOfType<xApproveReadSignal>(&xQuorvex.approveRead, io->readPID, instance->Self);
        approval->number = io->numberWritten;
        OutputSignal(&approval->header, nullptr);
        return StopsBeforeOrEnds(instance, 8638, 9, 1, kStatePhase1);
    }
    case 9:
        return EndTransition(instance, kStatePhase1);

    default:
        return RefuseTransition(instance);
    }
}

}  // namespace

int RunTransitionOfIo(xProcessInstance* instance) { return RunIo(instance); }

void FreeVariablesOfIo(xProcessInstance*) {}
