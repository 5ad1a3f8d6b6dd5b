// Trace levels: the defaults, their inheritance from system to instance, the event thresholds and the level-1 rule.
#include "monitor/trace_settings.h"

#include "monitor/step_state.h"
#include "monitor/trace_text.h"
#include "runtime/scheduler.h"
#include "runtime/symbol_position.h"

// Resolves trace levels by inheritance. An instance's own level is used first, then its process
// node's, then the nearest enclosing block with a level set, then a simulated system's, and last
// the defaults in xTrace. TraceLevelOf and GetGrTraceLevel apply this chain to a given instance,
// or to the running one when none is given. IsTraceEventOn compares an event number with the
// resolved level. IsEnvironmentTraceOn applies the level-1 rules to a signal between two PIds.
// ResetTraceSettings restores the defaults and clears the kernel flags that let statements and
// event hooks skip trace work.
xTraceGlobals xTrace = {xStartTraceDefaults, 0};

namespace {

// A level is set when it is zero or above, so 0 is a real level and ends the inheritance chain
// like any other.
bool IsSet(std::int32_t level) { return level >= 0; }

xProcessInstance* InstanceOf(xPId pid) { return pid.local != nullptr ? pid.local->instance : nullptr; }

xProcessNode* ProcessNodeOf(xPId pid)
{
    const xProcessInstance* instance = InstanceOf(pid);
    return instance != nullptr ? instance->processNode : nullptr;
}

// The first system node above the process, or null at the end of the chain; the first block with a set
// level on the way, through *block. Block types do not count.
xSystemNode* WalkToSystem(const xProcessNode* process, std::int32_t xBlockNode::*field, std::int32_t* block)
{
    *block = xLevelNotSet;
    // The walk stops at the first system node. Only the nearest block with a set level is taken,
    // because the !IsSet(*block) test blocks later writes. Example: a process in block B2 inside
    // B1, with B2 unset and B1 at 3, gives *block = 3.
    for (xSymbolNode* node = process->head.parent; node != nullptr; node = node->parent) {
        if (node->kind == xSystemEC)
            return NodeAs<xSystemNode>(node);
        // The member pointer lets the same walk read either traceLevel or grTraceLevel.
        if (node->kind == xBlockEC && !IsSet(*block) && IsSet(NodeAs<xBlockNode>(node)->*field))
            *block = NodeAs<xBlockNode>(node)->*field;
    }
    return nullptr;
}

// The symbol table root is reached as a system but is not one, so its level is never used.
bool IsSimulatedSystem(const xSystemNode* system) { return system != nullptr && system != &SymbolTableRoot; }

const xProcessInstance* RunningOr(const xProcessInstance* instance)
{
    // A null instance means the running one, the head of the ready queue; that can also be null.
    return instance != nullptr ? instance : FirstReadyInstance();
}

bool IsBlockAncestorOf(const xSymbolNode* block, const xProcessNode* process)
{
    for (const xSymbolNode* node = process != nullptr ? process->head.parent : nullptr; node != nullptr;
         node = node->parent)
        if (node == block)
            return true;
    return false;
}

// Rule 5: a level-1 block around a that does not also enclose b: the signal crosses its border.
bool LeavesLevelOneBlock(const xProcessNode* a, const xProcessNode* b)
{
    // Example: if a and b both sit in a level-1 block X, X encloses b and is skipped. If b lies
    // outside X, the answer is true. A null b is enclosed by nothing, so any level-1 block around
    // a counts.
    for (xSymbolNode* node = a->head.parent; node != nullptr; node = node->parent)
        if (node->kind == xBlockEC && NodeAs<xBlockNode>(node)->traceLevel == 1 && !IsBlockAncestorOf(node, b))
            return true;
    return false;
}

bool IsSystemAtLevelOne(xProcessNode* process)
{
    xSymbolNode* system = FindSystemNode(HeadOf(process));
    return system != nullptr && NodeAs<xSystemNode>(system)->traceLevel == 1;
}

} // namespace

void ResetTraceSettings()
{
    // The defaults return and the global GR start value is 0.
    xTrace = xTraceGlobals{xStartTraceDefaults, 0};
    // Trace is on again: the statements and the event hooks are no longer known to be quiet.
    xQuietSymbols.statementsQuiet = 0;
    xKernel.eventHooksQuiet = 0;
    xKernel.transitionStartCountsOnly = 0;
}

std::int32_t EffectiveTraceLevel(const xProcessInstance* instance)
{
    if (IsSet(instance->traceLevel))
        return instance->traceLevel;
    const xProcessNode* process = instance->processNode;
    if (process == nullptr)
        return xTrace.defaults.traceLevel;
    if (IsSet(process->traceLevel))
        return process->traceLevel;
    // Reached only when neither the instance nor its process node has a level set.
    std::int32_t block = xLevelNotSet;
    const xSystemNode* system = WalkToSystem(process, &xBlockNode::traceLevel, &block);
    if (IsSet(block))
        return block;
    if (IsSimulatedSystem(system) && IsSet(system->traceLevel))
        return system->traceLevel;
    return xTrace.defaults.traceLevel;
}

std::int32_t TraceLevelOf(const xProcessInstance* instance)
{
    // While trace is silenced, xLevelNotSet is passed on, and IsEventAtLevel gets it like any
    // other level.
    if (IsTraceSilenced())
        return xLevelNotSet;
    instance = RunningOr(instance);
    return instance != nullptr ? EffectiveTraceLevel(instance) : xTrace.defaults.traceLevel;
}

int IsTraceEventOn(int k, const xProcessInstance* instance)
{
    // An event number outside the table is treated as off, not as an error.
    if (k < 0 || k >= xTraceEventCount)
        return 0;
    return IsEventAtLevel(k, TraceLevelOf(instance)) ? 1 : 0;
}

int IsRunningTraceEventOn(int k) { return IsTraceEventOn(k, nullptr); }

std::int32_t GetGrTraceLevel(const xProcessInstance* instance)
{
    // With no trace anywhere, the GR level is 0 whatever the instances hold.
    if (xTrace.NoTraceAnywhere == 1)
        return 0;
    instance = RunningOr(instance);
    if (instance == nullptr)
        return 0;
    if (IsSet(instance->grTraceLevel))
        return instance->grTraceLevel;
    const xProcessNode* process = instance->processNode;
    if (process != nullptr) {
        if (IsSet(process->grTraceLevel))
            return process->grTraceLevel;
        std::int32_t block = xLevelNotSet;
        const xSystemNode* system = WalkToSystem(process, &xBlockNode::grTraceLevel, &block);
        if (IsSet(block))
            return block;
        // A system GR level of 0 does not end the walk.
        if (IsSimulatedSystem(system) && system->grTraceLevel > 0)
            return system->grTraceLevel;
    }
    // A negative default is clamped to 0, so this function never answers a negative level.
    return xTrace.defaults.grTraceLevel > 0 ? xTrace.defaults.grTraceLevel : 0;
}

int IsEnvironmentTraceOn(xPId a, xPId b)
{
    if (IsTraceSilenced())
        return 0;
    const xProcessInstance* instanceA = InstanceOf(a);
    xProcessNode* processA = ProcessNodeOf(a);
    xProcessNode* processB = ProcessNodeOf(b);
    if (processA == nullptr)
        return 0;
    // A signal from the environment process is traced when the global default is 1, or when the
    // receiver's system is at level 1.
    if ((xTrace.defaults.traceLevel == 1 || IsSystemAtLevelOne(processB)) && processA == xKernel.xEnvProcessNode)
        return 1;
    // An instance at level 1 traces signals to any other PId, but not to itself.
    if (instanceA->traceLevel == 1 && IsPIdEqual(a, b) == 0)
        return 1;
    // A process at level 1 traces signals to instances of other process nodes.
    if (processA->traceLevel == 1 && processB != processA)
        return 1;
    return LeavesLevelOneBlock(processA, processB) ? 1 : 0;
}
