// Writing and reading REF address texts over the process instances of the symbol tree.
#include "runtime/notation/ref_address.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/host/output_sink.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/value_reader_parts.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/sort_descriptors.h"

namespace {

// The kinds of record a REF address can lie in.
enum class xRefEntity { Process, Signal, Procedure, ProcedureSignal, Service, ServiceSignal };

// The record found for an address.
struct xRefPlace {
    xRefEntity entity;
    xProcessInstance* instance;
    xProcedureInstance* frame;
    const xSignalRecord* signal;
    std::uintptr_t offset;
};

// True only when address lies in the half-open range from start to start plus size; a null start
// or a size of zero or less never holds it. With start 0x1000 and size 16, 0x100F lies within and
// 0x1010 does not. The subtraction runs only after a >= s, so it cannot wrap.
bool LiesWithin(const void* address, const void* start, std::int32_t size)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const auto s = reinterpret_cast<std::uintptr_t>(start);
    return start != nullptr && size > 0 && a >= s && a - s < static_cast<std::uintptr_t>(size);
}

// Byte distance from start; meaningful only after LiesWithin has accepted the address.
std::uintptr_t OffsetIn(const void* address, const void* start)
{
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(start);
}

// Zero for a null signal or one without a definition node, so LiesWithin rejects it and SignalName
// is never reached for such a signal.
std::int32_t SignalSize(const xSignalRecord* signal)
{
    return signal != nullptr && signal->signalNode != nullptr ? signal->signalNode->recordSize : 0;
}

// frame must be non-null; a frame without a procedure node has size 0 and so contains no address.
std::int32_t FrameSize(const xProcedureInstance* frame)
{
    return frame->procedureNode != nullptr ? frame->procedureNode->instanceSize : 0;
}

// On success this sets entity, signal and offset, and leaves instance and frame as the caller set
// them.
bool FindInSignal(const void* address, const xSignalRecord* signal, xRefEntity entity, xRefPlace* place)
{
    if (!LiesWithin(address, signal, SignalSize(signal))) return false;
    place->entity = entity;
    place->signal = signal;
    place->offset = OffsetIn(address, signal);
    return true;
}

// The frames from the innermost along the callers, each with its kept reply signal.
bool FindInFrames(const void* address, xProcedureInstance* frame, xRefPlace* place)
{
    // place->frame is set before the tests so that a match in this frame's reply signal is written
    // with this frame's name.
    for (; frame != nullptr; frame = frame->callerFrame) {
        place->frame = frame;
        if (LiesWithin(address, frame, FrameSize(frame))) {
            place->entity = xRefEntity::Procedure;
            place->offset = OffsetIn(address, frame);
            return true;
        }
        // Each frame's kept reply signal is checked after the frame itself and before its caller.
        if (FindInSignal(address, frame->pREPLY_Signal, xRefEntity::ProcedureSignal, place)) return true;
    }
    return false;
}

bool FindInServices(const void* address, xServiceInstance* service, xRefPlace* place)
{
    // For each service: its own record, then its kept reply signal, then its procedure frames. A
    // frame found here is reported as Procedure, the same as a process frame.
    for (; service != nullptr; service = service->next) {
        const std::int32_t size = service->serviceNode != nullptr ? service->serviceNode->instanceSize : 0;
        if (LiesWithin(address, service, size)) {
            place->entity = xRefEntity::Service;
            place->offset = OffsetIn(address, service);
            return true;
        }
        if (FindInSignal(address, service->pREPLY_Signal, xRefEntity::ServiceSignal, place)) return true;
        if (FindInFrames(address, service->activeProcedure, place)) return true;
    }
    return false;
}

// The place is reset first, so nothing left over from an earlier instance is kept.
// instance->processNode must be non-null; FindInProcesses checks it. The search order is instance
// data, reply signal, frames, then services.
bool FindInInstance(const void* address, xProcessInstance* instance, xRefPlace* place)
{
    *place = xRefPlace{xRefEntity::Process, instance, nullptr, nullptr, 0};
    if (LiesWithin(address, instance, instance->processNode->instanceSize)) {
        place->offset = OffsetIn(address, instance);
        return true;
    }
    return FindInSignal(address, instance->pREPLY_Signal, xRefEntity::Signal, place) ||
           FindInFrames(address, instance->activeProcedure, place) ||
           FindInServices(address, instance->Services, place);
}

// Only direct children of kind xProcessEC are searched here. activeInstances points to the list
// head, and a null pointer means the process has no list to walk.
bool FindInProcesses(const void* address, xSymbolNode* node, xRefPlace* place)
{
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xProcessEC) continue;
        auto* process = reinterpret_cast<xProcessNode*>(child);
        if (process->activeInstances == nullptr) continue;
        for (xProcessInstance* p = *process->activeInstances; p != nullptr; p = p->nextInstance)
            if (p->processNode != nullptr && FindInInstance(address, p, place)) return true;
    }
    return false;
}

// The node's processes first, then each child's subtree. The depth of the tree is that of the system's
// block structure, a handful of levels.
bool FindRefPlace(const void* address, xSymbolNode* node, xRefPlace* place)
{
    // Depth-first and preorder: the first record holding the address wins.
    if (node == nullptr) return false;
    if (FindInProcesses(address, node, place)) return true;
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (FindRefPlace(address, child, place)) return true;
    return false;
}

// Called only for a place found through FindInSignal, whose nonzero SignalSize needed signalNode
// to be non-null.
const char* SignalName(const xSignalRecord* signal) { return signal->signalNode->head.name; }

// The frame's name, or null when the monitor cannot name frames: the place is then not written.
const char* FrameName(xProcedureInstance* frame) { return xHooks.StackedEntryName(frame); }

// Answers 1 when the text was appended; a zero answer from AppendFormattedWithLimit counts as
// success. The short limit of 24 fits formats that hold only a hex offset, and 4096 leaves room
// for names.
int AppendPlace(xTextBuffer buffer, const xRefPlace& place)
{
    const auto offset = static_cast<unsigned long>(place.offset);
    switch (place.entity) {
    case xRefEntity::Process: {
        AppendText(buffer, "Ref Process ", 12);
        WritePId(buffer, &place.instance->Self, &xPIdDescriptor, CurrentWriteMode());
        return AppendFormattedWithLimit(buffer, 24, " %lx", offset) == 0;
    }
    case xRefEntity::Signal:
        return AppendFormattedWithLimit(buffer, 4096, "Ref Signal %s %lx", SignalName(place.signal), offset) == 0;
    case xRefEntity::Procedure: {
        const char* frame = FrameName(place.frame);
        return frame != nullptr && AppendFormattedWithLimit(buffer, 4096, "Ref Procedure %s %lx", frame, offset) == 0;
    }
    case xRefEntity::ProcedureSignal: {
        const char* frame = FrameName(place.frame);
        return frame != nullptr && AppendFormattedWithLimit(buffer, 4096, "Ref ProcedureSignal %s %s %lx", frame,
                                                            SignalName(place.signal), offset) == 0;
    }
    case xRefEntity::Service:
        return AppendFormattedWithLimit(buffer, 24, "Ref Service %lx", offset) == 0;
    case xRefEntity::ServiceSignal:
        return AppendFormattedWithLimit(buffer, 4096, "Ref ServiceSignal %s %lx", SignalName(place.signal), offset) ==
               0;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

using value_reader::Token;

// The kept reply signal of the entity, checked against the signal named in the text; null after a
// failure (only a wrong signal has a message of its own). The name is read even when nothing is kept, so
// that the text's offset is still found after it.
xSignalRecord* ReadReplySignal(xSignalRecord* kept)
{
    xSignalDefNode* named = xHooks.ReadRpcSignal("Signal name : ");
    if (kept == nullptr || named == nullptr) return nullptr;
    // Definition nodes are compared: the typed name must be that of the signal actually kept.
    if (named != kept->signalNode) {
        PrintText(value_reader::FormatText("Wrong signal %s\n", named->head.name).c_str());
        return nullptr;
    }
    return kept;
}

// An empty range (null start, size 0) means no record was found; ReadRefAddress then returns null.
struct xRecordRange {
    void* start;
    std::int32_t size;
};

xRecordRange ReadProcessRecord()
{
    xPId pid = xNullPId;
    // Empty when the read fails, when the PId has no local part, or when the instance is no longer
    // alive.
    if (xHooks.ReadProcessInstance(" (PId) : ", &pid) == 0 || pid.local == nullptr || !IsPIdAlive(pid)) return {};
    xProcessInstance* instance = pid.local->instance;
    // A missing process node gives size 0, and ReadRefAddress then refuses every offset.
    return {instance, instance->processNode != nullptr ? instance->processNode->instanceSize : 0};
}

xRecordRange ReadProcedureRecord()
{
    xProcedureInstance* frame = xHooks.ReadProcedureInstance();
    return frame != nullptr ? xRecordRange{frame, FrameSize(frame)} : xRecordRange{};
}

xRecordRange ServiceRecord()
{
    xServiceInstance* service = xHooks.ScopeService();
    if (service == nullptr || service->serviceNode == nullptr) return {};
    return {service, service->serviceNode->instanceSize};
}

xRecordRange SignalRecord(xSignalRecord* kept)
{
    xSignalRecord* signal = ReadReplySignal(kept);
    return {signal, SignalSize(signal)};
}

// The record that the entity and its owner name; an unknown entity answers false.
bool ReadEntityRecord(Token& entity, xRecordRange* record)
{
    // Process, Procedure and Service are keyword tokens; the three signal entities are plain names
    // matched by IsName. Signal takes the scope process's reply signal, ServiceSignal the scope
    // service's, and ProcedureSignal first reads a procedure instance.
    if (entity.Is(xTokenProcess)) {
        *record = ReadProcessRecord();
    } else if (entity.Is(xTokenProcedure)) {
        *record = ReadProcedureRecord();
    } else if (entity.Is(xTokenService)) {
        *record = ServiceRecord();
    } else if (entity.IsName("Signal")) {
        xProcessInstance* scope = xHooks.ScopeProcess();
        *record = SignalRecord(scope != nullptr ? scope->pREPLY_Signal : nullptr);
    } else if (entity.IsName("ServiceSignal")) {
        xServiceInstance* scope = xHooks.ScopeService();
        *record = SignalRecord(scope != nullptr ? scope->pREPLY_Signal : nullptr);
    } else if (entity.IsName("ProcedureSignal")) {
        xProcedureInstance* frame = xHooks.ReadProcedureInstance();
        *record = SignalRecord(frame != nullptr ? frame->pREPLY_Signal : nullptr);
    } else {
        // Only here is the offset left unread.
        return false;
    }
    return true;
}

}  // namespace

// A null address, or one outside every record, appends nothing and answers 0.
int WriteRefAddress(xTextBuffer buffer, void* address, xSymbolNode* node)
{
    xRefPlace place{};
    if (address == nullptr || !FindRefPlace(address, node, &place)) return 0;
    return AppendPlace(buffer, place);
}

// The whole tree is searched from the symbol table root.
int WriteRefAddressInSystem(xTextBuffer buffer, void* address)
{
    return WriteRefAddress(buffer, address, &SymbolTableRoot.head);
}

// The same search as WriteRefAddress, with the place thrown away.
bool IsInInstanceRecords(const void* address)
{
    xRefPlace place{};
    return address != nullptr && FindRefPlace(address, &SymbolTableRoot.head, &place);
}

void* ReadRefAddress()
{
    Token entity;
    entity.Prompted("Entity : ");
    xRecordRange record{};
    if (!ReadEntityRecord(entity, &record)) return nullptr;
    // The offset is read even when the owner was not found, so that it is not taken for the next value.
    Token offsetText;
    offsetText.Prompted("Offset : ");
    // The offset is hexadecimal and may take the full unsigned range before the check against the
    // record size.
    unsigned long long offset = 0;
    if (!offsetText.IsName() || !value_reader::ScanUnsigned(offsetText.text(), 16, ULLONG_MAX, &offset) ||
        record.start == nullptr)
        return nullptr;
    // A size of zero or less counts as 0, so every offset is refused. For a 24-byte record, offset
    // 17 hex (23) is accepted and 18 hex (24) is refused with the message.
    if (offset >= static_cast<unsigned long long>(record.size > 0 ? record.size : 0)) {
        PrintText(value_reader::FormatText("Offset %llx lies outside the record\n", offset).c_str());
        return nullptr;
    }
    // Byte arithmetic on the record's start.
    return static_cast<unsigned char*>(record.start) + offset;
}
