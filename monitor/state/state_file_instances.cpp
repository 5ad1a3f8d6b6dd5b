// "Save-State": the block of each live instance: input port, kernel fields, variables, services and call frames.
#include "monitor/state/state_file.h"

#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/values/sort_descriptors.h"

#include <cstdint>

namespace {

// Offsets from symbol nodes count bytes from the start of a record (an instance, a frame or a
// signal), so the base is stepped as char.
char* ByteAt(void* base, std::int32_t offset) { return static_cast<char*>(base) + offset; }

// A start-up signal is recognised by the kind of its signal node, not by which node it is.
bool IsStartup(const xSignalRecord* signal) { return signal->signalNode->head.kind == xStartupSignalEC; }

void WriteQualifiedName(const char* format, xSymbolNode* node)
{
    // The format must hold exactly one %s, which receives the qualified name of the node.
    WriteStateFormatted(format, QualifiedSymbolName(node));
}

// "xSet pREPLY_Signal" and the comment form of a service's kept reply share their tail.
void WriteReplySignal(const char* label, xSignalRecord* reply)
{
    WriteStateText(label);
    WriteSignalName(&reply->signalNode->head);
    WriteParameterList(reply);
    WriteReceiverAndSender(reply);
}

// ---- input port

void WriteStartupParameterValues(xProcessNode* process, xSignalRecord* startup, const char** separator)
{
    // The super type's parameters are written before the type's own, deepest super type first. The
    // separator is shared through the pointer across all levels, so only the very first value gets
    // "". Example: super type with a, type with b gives "<a>, <b>".
    if (process->superType != nullptr) WriteStartupParameterValues(process->superType, startup, separator);
    for (xSymbolNode* child = process->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xFormalParameterEC) continue;
        auto* parameter = NodeAs<xVariableNode>(child);
        WriteStateText(*separator);
        WriteStateValue(ByteAt(startup, parameter->offset), parameter->sortDescriptor);
        *separator = ", ";
    }
}

// Writes the chosen signal only when it is not linked into the port and is not a start-up signal,
// since port entries are written by WritePortEntry. A continuous signal is kept as an "xSet
// ContSignal" line with its priority; any other chosen signal becomes an Output-Internal line with
// its receiver and sender.
void WriteChosenOutsidePort(xProcessInstance* instance)
{
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen == nullptr || IsSignalLinked(chosen) || IsStartup(chosen)) return;
    if (chosen->signalNode == &xContSignalNode) {
        WriteStateFormatted("xSet ContSignal %d\n", chosen->priority);
        return;
    }
    WriteReplySignal("Output-Internal ", chosen);
}

void WriteStartupParameters(xProcessInstance* instance)
{
    xSignalRecord* chosen = instance->signalToConsume;
    // Nothing is written unless the chosen signal is the start-up signal and the process chain
    // declares a formal parameter.
    if (chosen == nullptr || !IsStartup(chosen) || !HasFormalParameters(instance->processNode)) return;
    WriteStateText("xSet StartUpSignalPar ");
    const char* separator = "";
    WriteStartupParameterValues(instance->processNode, chosen, &separator);
    WriteStateText("\n");
}

void WritePortEntry(xProcessInstance* instance, xSignalRecord* entry, int k)
{
    // '*' marks the entry that is the instance's chosen signal. k is the entry's number among the
    // port's non-start-up entries, written inside a comment before the command.
    const char mark = entry == instance->signalToConsume ? '*' : ' ';
    // Continuous-signal entries get no mark line, yet the caller has still given them a number k.
    if (entry->signalNode == &xContSignalNode) {
        WriteStateFormatted("xSet ContSignal %d\n", entry->priority);
    } else if (entry->signalNode == &xNoneSignalNode) {
        // The receiver of a 'none' signal is the instance itself. When a service is active, its
        // name follows on the line.
        WriteStateFormatted("/*%c%d*/ Output-None %s", mark, k, PIdToText(instance->Self));
        if (instance->ActiveSrv != nullptr)
            WriteStateFormatted(" %s/* WEXNOTE NOT ALWAYS ActiveSrv */\n", instance->ActiveSrv->serviceNode->head.name);
        WriteStateText("\n");
    } else {
        WriteStateFormatted("/*%c%d*/ Output-Internal ", mark, k);
        WriteSignalName(&entry->signalNode->head);
        WriteParameterList(entry);
        // An internal output is rebuilt with the instance as receiver and the entry's own sender.
        WriteStateFormatted(" %s", PIdToText(instance->Self));
        WriteStateFormatted(" %s\n", PIdToText(entry->sender));
    }
}

void WriteInputPort(xProcessInstance* instance)
{
    // Order matters: the chosen signal kept outside the port and the start-up parameters come
    // before the port entries.
    WriteChosenOutsidePort(instance);
    WriteStartupParameters(instance);
    xSignalRecord* port = InputPortOf(instance);
    int k = 0;
    // The port is a circular list whose head is a sentinel: walking stops on returning to it, and
    // an empty port has port->next == port. Start-up entries are skipped without taking a number.
    for (xSignalRecord* entry = port->next; entry != port; entry = entry->next)
        if (!IsStartup(entry)) WritePortEntry(instance, entry, ++k);
}

// Which signal the instance consumes next, in the numbering "xSet SignalEntry" reads.
void WriteSignalEntry(xProcessInstance* instance)
{
    // The codes are 0 for no chosen signal and 10001 for a chosen signal that is not in the port,
    // or for an empty port. Otherwise the code is the chosen entry's number. A chosen start-up
    // signal writes nothing.
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen == nullptr) {
        WriteStateText("xSet SignalEntry 0\n");
        return;
    }
    if (IsStartup(chosen)) return;
    xSignalRecord* port = InputPortOf(instance);
    if (port->next == port) {
        WriteStateText("xSet SignalEntry 10001\n");
        return;
    }
    int k = 0;
    bool passedStartup = false;
    xSignalRecord* entry = port->next;
    // The loop breaks at the chosen entry, so passedStartup is true only when a start-up entry
    // lies before it. Example: port holding start-up, A, B with B chosen gives k = 2.
    for (; entry != port; entry = entry->next) {
        if (IsStartup(entry)) {
            passedStartup = true;
            continue;
        }
        ++k;
        if (entry == chosen) break;
    }
    // "Create" put a start-up signal at the head of the port that the saved instance no longer has.
    if (!passedStartup) WriteStateText("xSet SignalEntry 20000\n");
    // Reaching the sentinel means the chosen signal was not found among the entries.
    if (entry == port)
        WriteStateText("xSet SignalEntry 10001\n");
    else
        WriteStateFormatted("xSet SignalEntry %d\n", k);
}

// ---- variables

void WriteAssignValueLine(xVariableNode* variable, void* base)
{
    // The value lies at the variable's offset in base, which is the instance, service or frame
    // record.
    WriteStateFormatted("Assign-Value %s ", variable->head.name);
    WriteStateValue(ByteAt(base, variable->offset), variable->sortDescriptor);
    WriteStateText("\n");
    // Only plain variables can have an exported copy. Formal parameters never do, and an
    // exportOffset of 0 means there is none.
    if (variable->head.kind != xVariableEC || variable->exportOffset == 0) return;
    WriteStateFormatted("xSet ExportedValue %s ", variable->head.name);
    WriteStateValue(ByteAt(base, variable->exportOffset), variable->sortDescriptor);
    WriteStateText("\n");
}

bool IsVariableKind(xSymbolKind kind) { return kind == xVariableEC || kind == xFormalParameterEC; }

// Synthetic variables have no usable name and are written by sequence number. The counter is
// shared through the pointer, so numbering runs on across the whole super-type chain of a unit.
void WriteSyntVariable(xVariableNode* variable, void* base, int* number)
{
    WriteStateFormatted("xSet SyntVariable %d ", ++*number);
    WriteStateValue(ByteAt(base, variable->offset), variable->sortDescriptor);
    WriteStateText("\n");
}

// The variables of one unit node (a process, service or procedure, or one of its super types).
template <typename WriteVariable>
void WriteUnitVariables(xSymbolNode* unit, void* base, int* number, WriteVariable writeVariable)
{
    // Each child of the unit is visited once, in its sibling order. Children of other kinds are
    // passed over.
    for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind == xSyntVariableEC)
            WriteSyntVariable(NodeAs<xVariableNode>(child), base, number);
        else if (IsVariableKind(child->kind))
            writeVariable(NodeAs<xVariableNode>(child));
    }
}

// The process's own variables come first, then each super type's, all read from the same instance
// record. One synthetic-variable counter runs across the whole chain.
void WriteInstanceVariables(xProcessNode* process, void* base)
{
    int number = 0;
    for (; process != nullptr; process = process->superType)
        WriteUnitVariables(&process->head, base, &number, [base](xVariableNode* v) { WriteAssignValueLine(v, base); });
}

// The same walk as for a process, over the service type chain, with the service instance as base.
void WriteServiceVariables(xServiceNode* service, void* base)
{
    int number = 0;
    for (; service != nullptr; service = service->superType)
        WriteUnitVariables(&service->head, base, &number, [base](xVariableNode* v) { WriteAssignValueLine(v, base); });
}

// ---- procedure frames

struct xFrameOwner {
    xProcessInstance* instance;
    xServiceInstance* service;  // null for a frame of the process level
};

// Tests the half-open range [area, area + size) and sets offset only when the result is true.
// Example: area 0x1000, size 0x20, address 0x1010 gives offset 0x10, while 0x1020 gives false. A
// null area or a size of zero or less is never a match.
bool Contains(const void* area, std::int32_t size, const void* address, std::uintptr_t* offset)
{
    if (area == nullptr || size <= 0) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    // Checking at < start first keeps the unsigned subtraction from wrapping.
    if (at < start || at - start >= static_cast<std::uintptr_t>(size)) return false;
    *offset = at - start;
    return true;
}

bool ContainsInSignal(xSignalRecord* signal, const void* address, std::uintptr_t* offset)
{
    // A signal record's extent is the record size of its signal node.
    return signal != nullptr && Contains(signal, signal->signalNode->recordSize, address, offset);
}

bool WriteAddressInCallers(const char* name, xProcedureInstance* frame, const void* address)
{
    std::uintptr_t offset = 0;
    // Callers are searched from the nearest outward, each frame before its reply signal. The first
    // match writes its line, with the offset in hex.
    for (xProcedureInstance* caller = frame->callerFrame; caller != nullptr; caller = caller->callerFrame) {
        if (Contains(caller, caller->procedureNode->instanceSize, address, &offset)) {
            WriteStateFormatted("xSet Address %s Procedure %s %x\n", name, StackedEntryName(caller),
                                static_cast<unsigned>(offset));
            return true;
        }
        if (ContainsInSignal(caller->pREPLY_Signal, address, &offset)) {
            WriteStateFormatted("xSet Address %s ProcedureSignal %s", name, StackedEntryName(caller));
            WriteStateFormatted(" %s %x\n", caller->pREPLY_Signal->signalNode->head.name,
                                static_cast<unsigned>(offset));
            return true;
        }
    }
    return false;
}

// The one line that names where a by-reference or Own parameter's address lies.
void WriteParameterAddress(const char* name, xProcedureInstance* frame, const xFrameOwner& owner, const void* address)
{
    std::uintptr_t offset = 0;
    // Search order: caller frames, the service instance, the service's reply signal, the process
    // instance, then the process's reply signal. Only the first area that holds the address is
    // named.
    if (WriteAddressInCallers(name, frame, address)) return;
    xServiceInstance* service = owner.service;
    if (service != nullptr && Contains(service, service->serviceNode->instanceSize, address, &offset)) {
        WriteStateFormatted("xSet Address %s Service %x\n", name, static_cast<unsigned>(offset));
    } else if (service != nullptr && ContainsInSignal(service->pREPLY_Signal, address, &offset)) {
        WriteStateFormatted("xSet Address %s ServiceSignal %s %x\n", name,
                            service->pREPLY_Signal->signalNode->head.name, static_cast<unsigned>(offset));
    } else if (Contains(owner.instance, owner.instance->processNode->instanceSize, address, &offset)) {
        WriteStateFormatted("xSet Address %s Process %s", name, PIdToText(owner.instance->Self));
        WriteStateFormatted(" %x\n", static_cast<unsigned>(offset));
    } else if (ContainsInSignal(owner.instance->pREPLY_Signal, address, &offset)) {
        WriteStateFormatted("xSet Address %s Signal %s %x\n", name,
                            owner.instance->pREPLY_Signal->signalNode->head.name, static_cast<unsigned>(offset));
    } else {
        WriteStateText("ERROR: IN/OUT parameter without matching referenced data area\n");
    }
}

void WriteProcedureVariable(xVariableNode* variable, xProcedureInstance* frame, const xFrameOwner& owner)
{
    // Only formal parameters can be IN/OUT or Own, and an IN/OUT parameter is never treated as
    // Own.
    const bool inOut = variable->head.kind == xFormalParameterEC && (variable->parameterFlags & xInOutParameter) != 0;
    const bool own = variable->head.kind == xFormalParameterEC && !inOut && IsOwnParameter(variable);
    if (!inOut && !own) {
        WriteAssignValueLine(variable, frame);
        return;
    }
    // An IN/OUT parameter holds the address itself; an Own parameter keeps it right after its value.
    const std::int32_t at = variable->offset + (own ? variable->sortDescriptor->size : 0);
    void* address = *reinterpret_cast<void**>(ByteAt(frame, at));
    WriteParameterAddress(variable->head.name, frame, owner, address);
    // For Own, the address line is written before the value line.
    if (own) WriteAssignValueLine(variable, frame);
}

void WriteProcedureVariables(xProcedureInstance* frame, const xFrameOwner& owner)
{
    int number = 0;
    // The variables of the procedure come first, then those of each super procedure. All of them
    // are read from the one frame.
    for (xProcedureNode* node = frame->procedureNode; node != nullptr; node = node->superProcedure)
        WriteUnitVariables(&node->head, frame, &number,
                           [frame, &owner](xVariableNode* v) { WriteProcedureVariable(v, frame, owner); });
}

// Counts the super steps until the node's field equals function: 0 is the node itself, and -1
// means the function is not in the chain. Example: a restart function equal to the grandparent's
// gives 2.
template <typename Node, typename Function>
int StepsToFunction(Node* node, Function function, Function Node::*field, Node* Node::*super)
{
    int steps = 0;
    for (; node != nullptr; node = node->*super, ++steps)
        if (node->*field == function) return steps;
    return -1;
}

void WriteFrame(xProcedureInstance* frame, const xFrameOwner& owner)
{
    xProcedureNode* node = frame->procedureNode;
    WriteQualifiedName("\nxSet Call-Procedure %s", &node->head);
    WriteStateFormatted(" %s\n", PIdToText(owner.instance->Self));
    WriteStateFormatted("xSet Nextstate %d\n", frame->state);
    // A restart function is written only when a super procedure exists and the frame has left the
    // procedure's own function. A result of -1 or 0 writes no line.
    if (node->superProcedure != nullptr && node->PRD != frame->RestartPRD) {
        const int steps =
            StepsToFunction(node, frame->RestartPRD, &xProcedureNode::PRD, &xProcedureNode::superProcedure);
        if (steps > 0) WriteStateFormatted("xSet RestartPRD %d\n", steps);
    }
    WriteStateFormatted("xSet RestartAddress %d\n", frame->RestartAddress);
    // StaticFather and the reply signal get a line only when they are set.
    if (frame->StaticFather != nullptr)
        WriteStateFormatted("xSet StaticFather %s\n", StackedEntryName(frame->StaticFather));
    if (frame->pREPLY_Signal != nullptr) WriteReplySignal("xSet pREPLY_Signal ", frame->pREPLY_Signal);
    WriteProcedureVariables(frame, owner);
}

// Caller frames first: the restore pushes them in this order.
void WriteProcedureFrames(xProcedureInstance* frame, const xFrameOwner& owner)
{
    if (frame == nullptr) return;
    // Recursing before writing puts the outermost caller's frame first and the active frame last.
    WriteProcedureFrames(frame->callerFrame, owner);
    WriteFrame(frame, owner);
}

// ---- services

bool RunsService(const xProcessInstance* instance, const xServiceNode* node)
{
    // The service instances of an instance form a singly linked list through next.
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        if (service->serviceNode == node) return true;
    return false;
}

void WriteService(xProcessInstance* instance, xServiceInstance* service)
{
    xServiceNode* node = service->serviceNode;
    // Set-Scope names both the instance and the service, so the lines that follow apply to that
    // service.
    WriteStateFormatted("\nSet-Scope %s", PIdToText(instance->Self));
    WriteStateFormatted(" %s\n", node->head.name);
    WriteStateFormatted("xSet Nextstate %d\n", service->state);
    if (node->superType != nullptr && node->PAD != service->RestartPAD) {
        const int steps = StepsToFunction(node, service->RestartPAD, &xServiceNode::PAD, &xServiceNode::superType);
        if (steps > 0) WriteStateFormatted("xSet RestartPAD %d\n", steps);
    }
    WriteStateFormatted("xSet RestartAddress %d\n", service->RestartAddress);
    if (service->InTransition != 0) WriteStateFormatted("xSet InTransition %d\n", service->InTransition);
    if (service->pREPLY_Waited_For != nullptr)
        WriteQualifiedName("xSet pREPLY_Waited_For %s\n", &service->pREPLY_Waited_For->head);
    // The reply kept by a service is written after '!', which the restore reads as a line with no
    // command.
    if (service->pREPLY_Signal != nullptr) WriteReplySignal("!pREPLY_Signal : ", service->pREPLY_Signal);
    WriteServiceVariables(node, service);
    WriteProcedureFrames(service->activeProcedure, {instance, service});
}

void WriteServices(xProcessInstance* instance)
{
    // serviceNodes is a null-terminated array. Every service of kind xServiceEC that has no
    // running instance gets an "xSet Stop" line, written before any service block.
    xServiceNode** nodes = instance->processNode->serviceNodes;
    for (int i = 0; nodes != nullptr && nodes[i] != nullptr; ++i)
        if (nodes[i]->head.kind == xServiceEC && !RunsService(instance, nodes[i])) {
            WriteStateFormatted("xSet Stop %s", PIdToText(instance->Self));
            WriteStateFormatted(" %s\n", nodes[i]->head.name);
        }
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        WriteService(instance, service);
    // The active service is named after all service blocks have been written.
    if (instance->ActiveSrv != nullptr)
        WriteQualifiedName("\nxSet ActiveSrv %s\n", &instance->ActiveSrv->serviceNode->head);
}

// ---- the instance block

void WriteKernelFields(xProcessInstance* instance)
{
    xProcessNode* node = instance->processNode;
    // An instance with an active service is not given an instance-level Nextstate line.
    if (instance->ActiveSrv == nullptr) WriteStateFormatted("xSet Nextstate %d\n", instance->state);
    if (node->superType != nullptr && node->PAD != instance->RestartPAD) {
        const int steps = StepsToFunction(node, instance->RestartPAD, &xProcessNode::PAD, &xProcessNode::superType);
        if (steps > 0) WriteStateFormatted("xSet RestartPAD %d\n", steps);
    }
    WriteStateFormatted("xSet RestartAddress %d\n", instance->RestartAddress);
    if (instance->InTransition != 0) WriteStateFormatted("xSet InTransition %d\n", instance->InTransition);
    // BlockInstNumber is written only when it differs from 1.
    if (instance->BlockInstNumber != 1) WriteStateFormatted("xSet BlockInstNumber %d\n", instance->BlockInstNumber);
    if (instance->pREPLY_Waited_For != nullptr)
        WriteQualifiedName("xSet pREPLY_Waited_For %s\n", &instance->pREPLY_Waited_For->head);
    if (instance->pREPLY_Signal != nullptr) WriteReplySignal("xSet pREPLY_Signal ", instance->pREPLY_Signal);
    WriteStateFormatted("Assign-Value Parent %s\n", PIdToText(instance->Parent));
    WriteStateFormatted("Assign-Value Offspring %s\n", PIdToText(instance->Offspring));
    WriteStateFormatted("Assign-Value Sender %s\n", PIdToText(instance->Sender));
}

void WriteInstanceBlock(xProcessInstance* instance)
{
    // The block's order: Set-Scope, the services marker, the input port, kernel fields, variables,
    // process-level frames, services, and finally the signal entry.
    WriteStateFormatted("\nSet-Scope %s\n", PIdToText(instance->Self));
    if (instance->Services != nullptr) WriteStateText("\nxSet Services\n");
    WriteInputPort(instance);
    WriteKernelFields(instance);
    WriteInstanceVariables(instance->processNode, instance);
    WriteProcedureFrames(instance->activeProcedure, {instance, nullptr});
    if (instance->Services != nullptr) WriteServices(instance);
    WriteSignalEntry(instance);
}

}  // namespace

bool IsOwnParameter(const xVariableNode* variable)
{
    // Both the Own flag and an underlying sort of kind xOwn are required. Syntype layers are
    // skipped before the kind is checked, and a missing sort descriptor gives false.
    if ((variable->parameterFlags & xOwnParameter) == 0 || variable->sortDescriptor == nullptr) return false;
    const xSortDescriptor* sort = SkipSyntypeLayers(variable->sortDescriptor);
    return sort != nullptr && sort->kind == xOwn;
}

void WriteInstanceStates(xSymbolNode* node)
{
    // Processes are taken in ForEachProcessBelow order, and each one's active instances from
    // FirstActiveInstance along nextInstance.
    ForEachProcessBelow(node, [](xProcessNode* process) {
        for (xProcessInstance* instance = FirstActiveInstance(&process->head); instance != nullptr;
             instance = instance->nextInstance)
            WriteInstanceBlock(instance);
    });
}
