// "xSet" keys on procedure frames: pushing a saved call, its static father, restart function and parameter addresses.
#include "monitor/commands/scope_commands.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/scope_variables.h"
#include "monitor/state/state_file.h"
#include "monitor/state/xset_keys.h"
#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_reader.h"

#include <cstdint>
#include <cstring>

namespace {

// Eight hex digits fill 32 bits, so "FFFFFFFF" (4294967295) is the largest offset that can be
// read.
constexpr int kLargestHexDigits = 8;  // an offset is a 32-bit number

// Procedures and operators are both looked up as procedures, so an operator's saved call can be
// pushed the same way.
xLookupMask ProcedureMask() { return MaskOf(xProcedureEC) | MaskOf(xOperatorEC); }

// The restart point the caller keeps: it is where the unit (or its innermost frame) stands now.
std::int32_t CurrentRestartAddress(xProcessInstance* instance, xServiceInstance* service)
{
    // With a service given, only that service's frames are looked at; the instance's own frame and
    // restart count only when there is no service.
    xProcedureInstance* innermost = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (innermost != nullptr) return innermost->RestartAddress;
    return service != nullptr ? service->RestartAddress : instance->RestartAddress;
}

// A place that an address may point into, with the size that bounds the offset.
struct xAddressBase {
    void* area;
    std::int32_t size;
};

// The name must be an RPC signal and the very node of the reply record; any other signal is
// refused with a message.
bool IsSignalNamed(xSignalRecord* reply)
{
    int defaulted = 0;
    xSymbolNode* node =
        ReadSymbolName("Signal name : ", MaskOf(xRPCSignalEC), &SymbolTableRoot.head, &defaulted, 0, nullptr);
    if (node == nullptr) return false;
    if (node == &reply->signalNode->head) return true;
    PrintFormatted("Wrong signal %s\n", node->name);
    return false;
}

// The empty base (null area, size 0) is what XSetAddress treats as "no entity".
xAddressBase SignalBase(xSignalRecord* reply)
{
    if (reply == nullptr || !IsSignalNamed(reply)) return {};
    return {reply, reply->signalNode->recordSize};
}

// Process and procedure tokens prompt for their instance; the service token takes the scope's
// service. The names "Signal", "ServiceSignal" and "ProcedureSignal" select the reply signal of
// the scope process, the scope service or a prompted frame. Any other token gives the empty base.
xAddressBase ReadEntity()
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken("Entity : ", nullptr, text);
    if (token == xTokenProcess) {
        xSymbolNode* process = nullptr;
        xProcessInstance* instance = ReadProcessInstance(" (PId) : ", &process, nullptr);
        if (instance == nullptr) return {};
        return {instance, instance->processNode->instanceSize};
    }
    if (token == xTokenProcedure) {
        xProcedureInstance* frame = ReadProcedureInstance();
        if (frame == nullptr) return {};
        return {frame, frame->procedureNode->instanceSize};
    }
    xServiceInstance* service = xMonitor.scope.service;
    if (token == xTokenService) {
        if (service == nullptr) return {};
        return {service, service->serviceNode->instanceSize};
    }
    if (token != xTokenName) return {};
    if (std::strcmp(text, "Signal") == 0) return SignalBase(xMonitor.scope.process->pREPLY_Signal);
    if (std::strcmp(text, "ServiceSignal") == 0)
        return SignalBase(service != nullptr ? service->pREPLY_Signal : nullptr);
    if (std::strcmp(text, "ProcedureSignal") == 0) {
        xProcedureInstance* frame = ReadProcedureInstance();
        return SignalBase(frame != nullptr ? frame->pREPLY_Signal : nullptr);
    }
    return {};
}

// Reads up to eight hex digits into a 32-bit value, for example "1A" gives 1*16 + 10 = 26.
// HexDigitValue's result above 15 is taken as a character that is not a hex digit.
bool ReadHexOffset(std::uint32_t* offset)
{
    char text[kTokenTextSize];
    if (ReadPromptedToken("Offset : ", nullptr, text) != xTokenName || text[0] == '\0') return false;
    if (std::strlen(text) > static_cast<std::size_t>(kLargestHexDigits)) return false;
    std::uint32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const int digit = HexDigitValue(*c);
        if (digit > 15) return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    *offset = value;
    return true;
}

// The parameter of the scope frame whose address the line restores; null after a message.
xVariableNode* ReadAddressParameter(xProcedureInstance* frame)
{
    char text[kTokenTextSize];
    int all = 0;
    if (ReadVariableName("Variable name : ", text, &all, 0) != xTokenName) {
        PrintText("Illegal variable name\n");
        return nullptr;
    }
    // A "!" right after the name is part of it.
    if (*CommandLine.cursor == '!' && std::strlen(text) + 1 < sizeof text) {
        std::strcat(text, "!");
        ++CommandLine.cursor;
    }
    const xLookupResult found = FindVariableNode(text, &frame->procedureNode->head);
    auto* variable = found.node != nullptr ? NodeAs<xVariableNode>(found.node) : nullptr;
    // The value is checked only when status is Found. Only formal parameters that are in/out or
    // pass IsOwnParameter may hold a restored address.
    if (found.status != xLookupStatus::Found || variable->head.kind != xFormalParameterEC ||
        ((variable->parameterFlags & xInOutParameter) == 0 && !IsOwnParameter(variable))) {
        PrintText("Illegal variable\n");
        return nullptr;
    }
    return variable;
}

}  // namespace

bool XSetCallProcedure()
{
    int defaulted = 0;
    xSymbolNode* node =
        ReadSymbolName("Procedure name : ", ProcedureMask(), &SymbolTableRoot.head, &defaulted, 0, nullptr);
    if (node == nullptr) return false;
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Parent process name : ", &process, nullptr);
    if (instance == nullptr) return false;
    // A service is used only when the instance is the scope's own process; for any other instance
    // the scope's service does not belong to it.
    xServiceInstance* service = instance == xMonitor.scope.process ? xMonitor.scope.service : nullptr;
    // A frame of an instance with services belongs to one of them: the file names it with "Set-Scope".
    if (instance->Services != nullptr && service == nullptr) return false;
    // ActiveSrv is set before the call, which is given only the instance.
    if (service != nullptr) instance->ActiveSrv = service;
    xProcedureInstance* frame = AllocateProcedureInstance(NodeAs<xProcedureNode>(node));
    {
        xSuppressedEvents quiet;
        // CurrentRestartAddress is evaluated as an argument before the call runs, so the caller
        // keeps the restart of the frame that was innermost before the new one is pushed.
        CallProcedure(frame, instance, -1, CurrentRestartAddress(instance, service));
    }
    // The new frame becomes the scope, so the following StaticFather, RestartPRD and Address lines
    // act on it.
    xMonitor.scope = {instance, frame, service};
    return true;
}

bool XSetStaticFather()
{
    xProcedureInstance* frame = xMonitor.scope.procedure;
    if (frame == nullptr) return false;
    xProcedureInstance* father = ReadProcedureInstance();
    if (father == nullptr) return false;
    frame->StaticFather = father;
    return true;
}

bool XSetRestartPRD()
{
    std::int32_t n = 0;
    if (!ReadXSetNumber("Value : ", &n) || n < 0) return false;
    xProcedureInstance* frame = xMonitor.scope.procedure;
    if (frame == nullptr) return false;
    xProcedureNode* node = frame->procedureNode;
    // Walks n steps up the super procedures: 0 keeps the frame's own procedure, 2 takes the type
    // two levels up. Running out of super procedures first fails the line.
    for (; node != nullptr && n > 0; --n)
        node = node->superProcedure;
    if (node == nullptr) return false;
    frame->RestartPRD = node->PRD;
    return true;
}

bool XSetAddress()
{
    xProcedureInstance* frame = xMonitor.scope.procedure;
    if (frame == nullptr) {
        PrintText("Must be in a procedure\n");
        return false;
    }
    xVariableNode* parameter = ReadAddressParameter(frame);
    if (parameter == nullptr) return false;
    const xAddressBase base = ReadEntity();
    std::uint32_t offset = 0;
    if (base.area == nullptr || !ReadHexOffset(&offset)) return false;
    // The address must stay inside the record it names.
    if (offset >= static_cast<std::uint32_t>(base.size)) return false;
    const bool inOut = (parameter->parameterFlags & xInOutParameter) != 0;
    // An in/out parameter stores the address at its offset. Otherwise the address comes after the
    // value, for example offset 8 with a value of size 4 writes at 12.
    const std::int32_t at = parameter->offset + (inOut ? 0 : parameter->sortDescriptor->size);
    void* address = static_cast<char*>(base.area) + offset;
    // The pointer is copied byte by byte, so the slot in the frame needs no alignment.
    std::memcpy(reinterpret_cast<char*>(frame) + at, &address, sizeof address);
    return true;
}
