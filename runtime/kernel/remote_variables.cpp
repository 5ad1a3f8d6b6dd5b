// Import and view of remote variables, the exporters of remote procedures, and the named values of blocks.
#include "runtime/kernel/remote_variables.h"

#include <cstring>

#include "runtime/host/host.h"
#include "runtime/kernel/remote_variable_reports.h"
#include "runtime/kernel/signal_routing.h"
#include "runtime/kernel/zero_value_area.h"

namespace {

// Why a remote access found no variable to read, in the words of import and of view.
struct xAccessTexts {
    const char* fromNull;
    const char* fromEnvironment;
    const char* fromStoppedInstance;
    const char* notBySpecified;
    const char* notByAny;
    const char* fromStoppedService;
};

constexpr xAccessTexts xImportTexts = {
    "Attempt to import from NULL",
    "Attempt to import from the environment",
    "Attempt to import from stopped process instance",
    "The specified process does not export this variable",
    "No process exports this variable",
    "Attempt to import from stopped service",
};

constexpr xAccessTexts xViewTexts = {
    "Attempt to view from NULL",
    "Attempt to view from the environment",
    "Attempt to view from stopped process instance",
    "The specified process does not reveal this variable",
    "No process reveals this variable",
    "Attempt to view from stopped service",
};

// One remote read: whom it names, who asks and in which scope the exporters are looked for.
struct xAccessRequest {
    xPId pid;
    int explicitPId;
    xProcessInstance* accessor;
    xSymbolNode* scope;
};

// The address found, or the reason there is none.
struct xAccessResult {
    void* address;
    const char* failure;
};

// A unit defined in a substructure belongs to the block that the substructure refines.
xSymbolNode* EnclosingUnit(const xSymbolNode* node)
{
    xSymbolNode* parent = node != nullptr ? node->parent : nullptr;
    if (parent != nullptr && parent->kind == xSubstructureEC) parent = parent->parent;
    return parent;
}

bool IsTypeScope(const xSymbolNode* scope)
{
    return scope != nullptr && (scope->kind == xBlockTypeEC || scope->kind == xProcessTypeEC);
}

xPId SelfOf(const xProcessInstance* instance) { return instance != nullptr ? instance->Self : xNullPId; }
xProcessNode* ProcessNodeOf(const xProcessInstance* instance)
{
    return instance != nullptr ? instance->processNode : nullptr;
}

// The instance an explicitly named PId stands for; null with the reason when it stands for none here.
xProcessInstance* NamedInstance(xPId pid, const xAccessTexts& texts, const char** failure)
{
    if (IsNullPId(pid)) *failure = texts.fromNull;
    // Another program's identity means nothing in this one: it is never followed.
    else if (pid.globalNode != GetGlobalNodeNumber())
        *failure = texts.fromEnvironment;
    else if (!IsPIdAlive(pid))
        *failure = texts.fromStoppedInstance;
    else
        return pid.local->instance;
    return nullptr;
}

// The live instance of an exporting process that the requester reaches, as an output from it would.
xProcessInstance* ReachedExporter(xProcessNode* exporterNode, xProcessInstance* requester, xSymbolNode* scope)
{
    if (exporterNode == nullptr) return nullptr;
    xProcessInstance* exporter = ChooseReceiverInstance(exporterNode, SelfOf(requester));
    if (exporter == nullptr) return nullptr;
    if (IsTypeScope(scope) && !IsSameTypeInstance(scope, ProcessNodeOf(requester), exporterNode)) return nullptr;
    return exporter;
}

// The exporting instance of one entry, or null when the entry does not serve this request.
xProcessInstance* ChooseExporter(const xAccessRequest& request, xProcessInstance* named, xProcessNode* entryNode)
{
    if (request.explicitPId) return entryNode != nullptr && named->processNode == entryNode ? named : nullptr;
    return ReachedExporter(entryNode, request.accessor, request.scope);
}

xServiceInstance* ServiceOf(xProcessInstance* instance, const xServiceNode* node)
{
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        if (service->serviceNode == node) return service;
    return nullptr;
}

xAccessResult AddressInExporter(xProcessInstance* exporter, xServiceNode* serviceNode, std::int32_t offset,
                                const xAccessTexts& texts)
{
    void* record = exporter;
    if (serviceNode != nullptr) {
        record = ServiceOf(exporter, serviceNode);
        if (record == nullptr) return {nullptr, texts.fromStoppedService};
    }
    return {static_cast<unsigned char*>(record) + offset, nullptr};
}

// The steps shared by import and view over any list of entries with processNode, serviceNode and offset;
// next(entry) answers the following entry or null.
template <typename Entry, typename Next>
xAccessResult ResolveAccess(const xAccessRequest& request, const xAccessTexts& texts, Entry* first, Next next)
{
    xProcessInstance* named = nullptr;
    if (request.explicitPId) {
        const char* failure = nullptr;
        named = NamedInstance(request.pid, texts, &failure);
        if (named == nullptr) return {nullptr, failure};
    }
    for (Entry* entry = first; entry != nullptr; entry = next(entry)) {
        xProcessInstance* exporter = ChooseExporter(request, named, entry->processNode);
        if (exporter != nullptr) return AddressInExporter(exporter, entry->serviceNode, entry->offset, texts);
    }
    return {nullptr, request.explicitPId ? texts.notBySpecified : texts.notByAny};
}

const xRevealerEntry* FirstRevealer(const xRevealerEntry* table)
{
    return table != nullptr && table->processNode != nullptr ? table : nullptr;
}

// The innermost block of the process whose block type, directly or by inheritance, is the type; null when none.
const xSymbolNode* BlockOfType(xProcessNode* process, const xSymbolNode* type)
{
    for (xSymbolNode* unit = EnclosingUnit(HeadOf(process)); unit != nullptr; unit = unit->parent) {
        if (unit->kind != xBlockEC) continue;
        for (const xBlockNode* t = NodeAs<xBlockNode>(unit)->blockType; t != nullptr; t = t->blockType)
            if (&t->head == type) return unit;
    }
    return nullptr;
}

}  // namespace

void* ImportRemoteVariable(xRemoteVariableNode* node, xPId pid, int explicitPId, xProcessInstance* importer)
{
    const xAccessRequest request{pid, explicitPId, importer, EnclosingUnit(HeadOf(node))};
    const xAccessResult result =
        ResolveAccess(request, xImportTexts, node->exporters, [](const xRemoteExporter* entry) { return entry->next; });
    if (result.failure == nullptr) return result.address;
    ReportImportError(result.failure, pid, node);
    return ZeroValueArea(node->valueSize);
}

void* ViewRevealedVariable(const xRevealerEntry* revealers, xPId pid, int explicitPId, xProcessInstance* viewer,
                           const char* variableName, std::int32_t valueSize)
{
    const xAccessRequest request{pid, explicitPId, viewer, EnclosingUnit(HeadOf(ProcessNodeOf(viewer)))};
    const xAccessResult result = ResolveAccess(request, xViewTexts, FirstRevealer(revealers),
                                               [](const xRevealerEntry* entry) { return FirstRevealer(entry + 1); });
    if (result.failure == nullptr) return result.address;
    ReportViewError(result.failure, pid, variableName);
    return ZeroValueArea(valueSize);
}

xPId FindExporter(xRemoteProcedureNode* node, xProcessInstance* caller)
{
    xSymbolNode* scope = EnclosingUnit(HeadOf(node));
    for (const xRemoteExporter* entry = node->exporters; entry != nullptr; entry = entry->next) {
        xProcessInstance* exporter = ReachedExporter(entry->processNode, caller, scope);
        if (exporter != nullptr) return exporter->Self;
    }
    return xNullPId;
}

bool IsSameTypeInstance(xSymbolNode* scope, xProcessNode* a, xProcessNode* b)
{
    if (scope == nullptr) return true;
    if (scope->kind == xProcessTypeEC) return a == b;
    if (scope->kind == xBlockTypeEC) return BlockOfType(a, scope) == BlockOfType(b, scope);
    return true;
}

std::int32_t LookupNamedValue(xProcessInstance* instance, const char* name)
{
    xSymbolNode* unit = EnclosingUnit(HeadOf(ProcessNodeOf(instance)));
    // Only blocks carry named values; a process placed directly in a system has none.
    if (unit == nullptr || name == nullptr || (unit->kind != xBlockEC && unit->kind != xBlockTypeEC)) return 0;
    const xNamedValue* pair = NodeAs<xBlockNode>(unit)->namedValues;
    for (; pair != nullptr && pair->name != nullptr; ++pair)
        if (std::strcmp(pair->name, name) == 0) return pair->value;
    return 0;
}
