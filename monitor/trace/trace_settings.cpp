// Trace levels: the defaults, their inheritance from system to instance, the event thresholds and the level-1 rule.
#include "monitor/trace/trace_settings.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/trace_text.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"

namespace {

bool IsSet(std::int32_t level) { return level >= 0; }

xProcessInstance* InstanceOf(xPId pid) { return pid.local != nullptr ? pid.local->instance : nullptr; }

xProcessNode* ProcessNodeOf(xPId pid)
{
    const xProcessInstance* instance = InstanceOf(pid);
    return instance != nullptr ? instance->processNode : nullptr;
}

// The level a process inherits from above: the innermost block (not block type) with the level set, else
// the system's when it is the simulated system and accepts its value, else xLevelNotSet. The walk stops at
// the first system node or at the end of the chain.
template <std::int32_t xBlockNode::*BlockLevel, std::int32_t xSystemNode::*SystemLevel, typename Accept>
std::int32_t InheritedLevel(const xProcessNode* process, Accept systemCounts)
{
    for (xSymbolNode* node = process->head.parent; node != nullptr; node = node->parent) {
        if (node->kind == xBlockEC) {
            const std::int32_t level = NodeAs<xBlockNode>(node)->*BlockLevel;
            if (IsSet(level)) return level;
        } else if (node->kind == xSystemEC) {
            const xSystemNode* system = NodeAs<xSystemNode>(node);
            const std::int32_t level = system->*SystemLevel;
            return system != &SymbolTableRoot && systemCounts(level) ? level : xLevelNotSet;
        }
    }
    return xLevelNotSet;
}

const xProcessInstance* RunningOr(const xProcessInstance* instance)
{
    return instance != nullptr ? instance : FirstReadyInstance();
}

bool IsBlockAncestorOf(const xSymbolNode* block, const xProcessNode* process)
{
    for (const xSymbolNode* node = process != nullptr ? process->head.parent : nullptr; node != nullptr;
         node = node->parent)
        if (node == block) return true;
    return false;
}

// Rule 5: a level-1 block around a that does not also enclose b: the signal crosses its border.
bool LeavesLevelOneBlock(const xProcessNode* a, const xProcessNode* b)
{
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

}  // namespace

void ResetTraceSettings()
{
    xMonitor.trace = xTraceGlobals{xStartTraceDefaults, 0, 0, 1};
    // Trace is on again: every symbol and event goes to the monitor until the traps are worked out.
    SetMonitorTraps(xTrapSymbols | xTrapEvents, xTrapSymbols | xTrapEvents);
}

std::int32_t EffectiveTraceLevel(const xProcessInstance* instance)
{
    if (IsSet(instance->traceLevel)) return instance->traceLevel;
    const xProcessNode* process = instance->processNode;
    if (process == nullptr) return xMonitor.trace.defaults.traceLevel;
    if (IsSet(process->traceLevel)) return process->traceLevel;
    // A system textual level of 0 ends the walk.
    const std::int32_t inherited =
        InheritedLevel<&xBlockNode::traceLevel, &xSystemNode::traceLevel>(process, [](std::int32_t level) {
            return IsSet(level);
        });
    return IsSet(inherited) ? inherited : xMonitor.trace.defaults.traceLevel;
}

bool IsTraceEventOn(int k, const xProcessInstance* instance)
{
    if (k < 0 || k >= xTraceEventCount) return false;
    return IsEventAtLevel(k, TraceLevelOf(instance));
}

bool IsRunningTraceEventOn(int k) { return IsTraceEventOn(k, nullptr); }

std::int32_t GetGrTraceLevel(const xProcessInstance* instance)
{
    if (xMonitor.trace.NoTraceAnywhere == 1 || xMonitor.trace.NoGrTraceAnywhere == 1) return 0;
    instance = RunningOr(instance);
    if (instance == nullptr) return 0;
    if (IsSet(instance->grTraceLevel)) return instance->grTraceLevel;
    const xProcessNode* process = instance->processNode;
    if (process != nullptr) {
        if (IsSet(process->grTraceLevel)) return process->grTraceLevel;
        // A system GR level of 0 does not end the walk.
        const std::int32_t inherited =
            InheritedLevel<&xBlockNode::grTraceLevel, &xSystemNode::grTraceLevel>(process, [](std::int32_t level) {
                return level > 0;
            });
        if (IsSet(inherited)) return inherited;
    }
    return xMonitor.trace.defaults.grTraceLevel > 0 ? xMonitor.trace.defaults.grTraceLevel : 0;
}

namespace {

// IsEnvironmentTraceOn once the trace is known not to be silenced.
bool IsShownFromEndToEnd(xPId a, xPId b)
{
    const xProcessInstance* instanceA = InstanceOf(a);
    xProcessNode* processA = ProcessNodeOf(a);
    xProcessNode* processB = ProcessNodeOf(b);
    if (processA == nullptr) return false;
    // The system node is looked for only for a signal of the environment.
    if (processA == xKernel.xEnvProcessNode &&
        (xMonitor.trace.defaults.traceLevel == 1 || IsSystemAtLevelOne(processB)))
        return true;
    if (instanceA->traceLevel == 1 && !IsPIdEqual(a, b)) return true;
    if (processA->traceLevel == 1 && processB != processA) return true;
    return LeavesLevelOneBlock(processA, processB);
}

}  // namespace

bool IsEnvironmentTraceOn(xPId a, xPId b)
{
    if (IsTraceSilenced() || xMonitor.trace.levelOneSomewhere == 0) return 0;
    return IsShownFromEndToEnd(a, b);
}

bool IsShownByLevelOne(xPId a, xPId b)
{
    if (IsTraceSilenced() || xMonitor.trace.levelOneSomewhere == 0) return 0;
    return IsShownFromEndToEnd(a, b) || IsShownFromEndToEnd(b, a);
}
