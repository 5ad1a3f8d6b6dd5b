// What the fuzz targets share: the program's end taken back, a scratch directory, the whole program reset and started.
#include "fuzz/fuzz_support.h"

#include <ftw.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "app/program_links.h"
#include "monitor/commands/bus_links.h"
#include "monitor/commands/help_commands.h"
#include "monitor/commands/interactive_msc_command.h"
#include "monitor/commands/log_commands.h"
#include "monitor/commands/tool_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/delays.h"
#include "monitor/control/run_control.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/external_synonyms.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/loop/monitor_install.h"
#include "monitor/loop/monitor_state.h"
#include "monitor/state/state_file.h"
#include "monitor/state/state_restore.h"
#include "monitor/trace/coverage.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/signal_log.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/trace_line.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/own_data.h"
#include "system/structure/quorvex_init.h"
#include "system/support/system_state.h"
#include "toolbus/tools/bus_state.h"

namespace {

std::FILE* standardInput = nullptr;

// The program ends by exit, with its stack in place: blocks that only its frames hold are not leaked. Here the
// end is a throw, and the frames go. So the blocks made during a run are tracked, those a frame held at the end
// are noted, and after the run's state is freed the ones still allocated are kept from the leak check. A block
// that nothing held is still reported as a leak.
constexpr std::size_t kTrackedSlots = std::size_t{1} << 20;
constexpr std::size_t kMaxTrackedBlocks = kTrackedSlots / 2;
constexpr int kMaxHeldBlocks = 4096;

// Blocks are kept as the complement of their address: a plain pointer here would make every block it names
// reachable, and no leak would be found.
struct xTrackedBlock {
    std::uintptr_t hidden;
    std::uint32_t run;
};

std::uintptr_t Hidden(const volatile void* block) { return ~reinterpret_cast<std::uintptr_t>(block); }
void* Shown(std::uintptr_t hidden) { return reinterpret_cast<void*>(~hidden); }

constexpr std::uintptr_t kFreedBlock = 0;
xTrackedBlock trackedBlocks[kTrackedSlots];
std::uint32_t trackedRun = 0;
std::size_t trackedCount = 0;
bool tracking = false;
std::uintptr_t heldBlocks[kMaxHeldBlocks];
int heldCount = 0;
const char* stackTop = nullptr;

std::size_t FirstSlot(const volatile void* block)
{
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull >> 44) &
           (kTrackedSlots - 1);
}

// The slot of a block made during this run and not freed since, or null.
xTrackedBlock* FindTracked(const volatile void* block)
{
    for (std::size_t i = FirstSlot(block);; i = (i + 1) & (kTrackedSlots - 1)) {
        xTrackedBlock& slot = trackedBlocks[i];
        if (slot.run != trackedRun) return nullptr;
        if (slot.hidden == Hidden(block)) return &slot;
    }
}

void TrackMalloc(const volatile void* block, std::size_t)
{
    if (!tracking) return;
    if (++trackedCount > kMaxTrackedBlocks) {
        tracking = false;  // too many to follow: the run is checked as it is
        return;
    }
    for (std::size_t i = FirstSlot(block);; i = (i + 1) & (kTrackedSlots - 1)) {
        xTrackedBlock& slot = trackedBlocks[i];
        if (slot.run != trackedRun || slot.hidden == kFreedBlock) {
            slot = {Hidden(block), trackedRun};
            return;
        }
    }
}

void TrackFree(const volatile void* block)
{
    if (!tracking || block == nullptr) return;
    if (xTrackedBlock* slot = FindTracked(block)) slot->hidden = kFreedBlock;
}

void BeginTracking()
{
    ++trackedRun;
    trackedCount = 0;
    heldCount = 0;
    tracking = true;
}

// The words of the frames between here and RunPasses that name a block made during this run. The frames hold
// unpoisoned and poisoned words alike: read as plain memory.
__attribute__((no_sanitize("address"), noinline)) void NoteBlocksHeldByFrames()
{
    if (!tracking || stackTop == nullptr) return;
    const char* here = nullptr;
    asm volatile("mov %%rsp, %0" : "=r"(here));  // below this frame's own saved registers
    for (const char* at = here; at + sizeof(void*) <= stackTop && heldCount < kMaxHeldBlocks; at += sizeof(void*)) {
        const volatile void* word = *reinterpret_cast<const volatile void* const*>(at);
        if (word != nullptr && FindTracked(word) != nullptr) heldBlocks[heldCount++] = Hidden(word);
    }
}

// After the run's state is freed: what a frame held and is still allocated is not reported. It is not freed:
// a block made on first use for a static may also have been named by a frame.
void KeepBlocksHeldByFrames()
{
    for (int i = 0; i < heldCount; ++i)
        if (tracking && FindTracked(Shown(heldBlocks[i])) != nullptr) __lsan_ignore_object(Shown(heldBlocks[i]));
    heldCount = 0;
    tracking = false;
}

[[noreturn]] void EndProgram()
{
    NoteBlocksHeldByFrames();
    throw xFuzzProgramEnd{};
}

// A bound on the texts one input may show. A command file that includes itself twice doubles its work at
// each of the 20 nesting levels the monitor allows: the program does what it was told, for longer than any
// input may take. The run ends there, as by Exit.
constexpr long kMaxTextsShown = 20000;
long textsShown = 0;
bool (*installedUserInterfaceCheck)() = nullptr;

void StopCountingTexts()
{
    if (installedUserInterfaceCheck != nullptr) xHooks.IsUserInterfaceAttached = installedUserInterfaceCheck;
    installedUserInterfaceCheck = nullptr;
}

// Every text shown, and every command, asks whether the user interface is attached: counted there.
bool CountTextShown()
{
    if (++textsShown > kMaxTextsShown) {
        StopCountingTexts();
        EndProgram();
    }
    return installedUserInterfaceCheck();
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW* walk)
{
    if (walk->level > 0) std::remove(path);
    return 0;
}

}  // namespace

void ResetValueTextState()
{
    ResetCommandInput();
    ResetTerminalHooks();
    ResetOutputSink();
    ResetOwnData();
    ResetValueReader();
    ResetReaderHooks();
    ResetValueWriter();
    ResetWriterHooks();
}

void TakeBackProgramEnd()
{
    FuzzExitInterceptor = [] { EndProgram(); };
    __sanitizer_install_malloc_and_free_hooks(TrackMalloc, TrackFree);
    NullStream();  // made before any run, so that no run counts it as its own
}

const std::string& EnterEmptyScratchDirectory()
{
    static const std::string directory = [] {
        std::string pattern =
            std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/quorvex-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern.data()));
    }();
    nftw(directory.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    if (chdir(directory.c_str()) != 0) std::abort();
    return directory;
}

std::FILE* NullStream()
{
    static std::FILE* stream = std::fopen("/dev/null", "w");
    return stream;
}

std::FILE* StreamOf(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::tmpfile();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::rewind(file);
    return file;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

void StartWholeProgram()
{
    BeginTracking();
    ResetBusState();
    ResetRuntimeState();
    ResetSystemState();
    ResetMonitorState();
    SetConsoleStream(NullStream());
    setenv("SIMULATOR_BATCH_MODE", "1", 1);
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InstallMonitor();
    InstallTrace();
    InstallBusLinkWithPartners();
    char program[] = "quorvex-sim";
    char standAlone[] = "-nozyt";
    char* argv[] = {program, standAlone, nullptr};
    InitSimulator(2, argv);
    BeginMainLoop();
    textsShown = 0;
    installedUserInterfaceCheck = xHooks.IsUserInterfaceAttached;
    xHooks.IsUserInterfaceAttached = CountTextShown;
}

void CountTextsOfNextInput() { textsShown = 0; }

void TypeStandardInput(const std::uint8_t* data, std::size_t size)
{
    if (standardInput != nullptr) std::fclose(standardInput);
    standardInput = StreamOf(data, size);
    SetCommandInputStream(standardInput);
}

int RunPasses(int count)
{
    stackTop = reinterpret_cast<const char*>(__builtin_frame_address(0));
    try {
        for (int pass = 0; pass < count; ++pass)
            RunMainLoopPass();
    } catch (const xFuzzProgramEnd&) {
        return 1;
    }
    return 0;
}

namespace {

constexpr int kMaxRingLength = 1000000;

[[noreturn]] void QueueBroken(const char* what)
{
    std::fprintf(stderr, "kernel queue broken: %s\n", what);
    std::abort();
}

template <typename Record>
void CheckRing(Record* sentinel, const char* what, void (*member)(Record*))
{
    int length = 0;
    for (Record* at = sentinel->next; at != sentinel; at = at->next) {
        if (at == nullptr || at->next == nullptr || at->next->prev != at) QueueBroken(what);
        if (++length > kMaxRingLength) QueueBroken(what);
        member(at);
    }
    if (sentinel->prev == nullptr || sentinel->prev->next != sentinel) QueueBroken(what);
}

void CheckInputPorts(xSymbolNode* node)
{
    for (; node != nullptr; node = node->nextSibling) {
        if (node->kind == xProcessEC) {
            xProcessNode* process = NodeAs<xProcessNode>(node);
            int count = 0;
            for (xProcessInstance* i = process->activeInstances != nullptr ? *process->activeInstances : nullptr;
                 i != nullptr; i = i->nextInstance) {
                if (++count > kMaxRingLength || i->Self.local == nullptr || i->Self.local->instance != i)
                    QueueBroken("live instance list");
                CheckRing<xSignalRecord>(&i->inputPort, "input port", [](xSignalRecord* s) {
                    if (s->signalNode == nullptr) QueueBroken("input port signal without a node");
                });
            }
        }
        CheckInputPorts(node->firstChild);
    }
}

}  // namespace

void CheckKernelQueues()
{
    xSchedulerState& s = Scheduler();
    CheckRing<xProcessInstance>(s.ReadyQ, "ready queue", [](xProcessInstance* i) {
        if (i->Self.local == nullptr || i->Self.local->instance != i)
            QueueBroken("ready queue holds a stopped instance");
    });
    CheckRing<xSignalRecord>(&s.timerQueue->signal, "timer queue", [](xSignalRecord* t) {
        if (t->next != &Scheduler().timerQueue->signal && IsTimeLess(AsTimer(t->next)->expiry, AsTimer(t)->expiry))
            QueueBroken("timer queue out of order");
    });
    CheckInputPorts(SymbolTableRoot.head.firstChild);
}

namespace {

template <typename Visit>
void ForEachNode(xSymbolNode* node, const Visit& visit)
{
    for (; node != nullptr; node = node->nextSibling) {
        visit(node);
        ForEachNode(node->firstChild, visit);
    }
}

// Every live instance stopped as by an SDL stop, so that its signals, timers and variables go back to the
// kernel's pools and lists.
void StopLiveInstances()
{
    ForEachNode(SymbolTableRoot.head.firstChild, [](xSymbolNode* node) {
        if (node->kind != xProcessEC) return;
        xProcessNode* process = NodeAs<xProcessNode>(node);
        while (process->activeInstances != nullptr && *process->activeInstances != nullptr)
            StopProcessInstance(*process->activeInstances);
    });
    for (xProcessInstance* env = *xEnvNode.activeInstances; env != nullptr; env = env->nextInstance) {
        xSignalRecord* port = InputPortOf(env);
        while (!IsSignalListEmpty(port)) {
            xSignalRecord* signal = port->next;
            UnlinkSignal(signal);
            FreeSignal(&signal);
        }
    }
}

void FreeRecordList(xSignalRecord** list)
{
    while (list != nullptr && *list != nullptr) {
        xSignalRecord* record = *list;
        *list = record->next;
        std::free(record);
    }
}

// The signal records kept on the free lists of the signal, timer and start-up nodes.
void FreeSignalLists()
{
    ForEachNode(SymbolTableRoot.head.firstChild, [](xSymbolNode* node) {
        if (node->kind == xSignalEC || node->kind == xStartupSignalEC || node->kind == xTimerEC ||
            node->kind == xRPCSignalEC)
            FreeRecordList(NodeAs<xSignalDefNode>(node)->freeSignals);
    });
}

// The kernel keeps every identity, and through it every instance record, for the life of the program; a run
// of a fuzz target is such a life. Freed here, each record once, so that a run frees what it made.
void FreeIdentities()
{
    xPIdTable& table = xKernel.pids;
    std::unordered_set<xProcessInstance*> instances;
    for (std::int32_t i = 0; i < table.count; ++i) {
        instances.insert(table.entries[i]->instance);
        std::free(table.entries[i]);
    }
    for (xProcessInstance* instance : instances)
        std::free(instance);
    std::free(table.entries);
    table = xPIdTable{};
}

}  // namespace

void StopWholeProgram()
{
    StopCountingTexts();
    ResetCommandInput();
    if (standardInput != nullptr) std::fclose(standardInput);
    standardInput = nullptr;
    ResetMonitorState();
    ResetKernelHooks();
    StopLiveInstances();
    FreeSignalLists();
    FreeIdentities();
    ResetKernelGlobals();
    ResetSystemState();
    ResetOwnData();
    ResetValueReader();
    ResetBusState();
    ResetOutputSink();
    KeepBlocksHeldByFrames();
}
