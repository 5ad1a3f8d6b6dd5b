// MSC trace levels: which level applies to an instance, block-level trace, and whether a signal is drawn.
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"

#include "monitor/trace/trace_settings.h"
#include "runtime/host/host.h"
#include "runtime/kernel/scheduler.h"

namespace {

std::int32_t DefaultMscLevel() { return xMonitor.trace.defaults.mscLevel; }

// NULL stands for the running instance; a PId of another program for the environment's instance.
xProcessInstance* InstanceOf(xPId pid)
{
    if (IsNullPId(pid)) return FirstReadyInstance();
    if (pid.globalNode != GetGlobalNodeNumber() || pid.local == nullptr)
        return xKernel.xEnvPId.local != nullptr ? xKernel.xEnvPId.local->instance : nullptr;
    return pid.local->instance;
}

xSymbolNode* EnclosingSystem(xSymbolNode* node)
{
    while (node != nullptr && node->kind != xSystemEC)
        node = node->parent;
    return node;
}

// The level set on a block above the node, else on its system (never the root's), else the default.
std::int32_t InheritedLevel(xSymbolNode* node)
{
    xSymbolNode* at = node->parent;
    for (; at != nullptr && at->kind != xSystemEC; at = at->parent)
        if (at->kind == xBlockEC && NodeAs<xBlockNode>(at)->mscLevel >= 0) return NodeAs<xBlockNode>(at)->mscLevel;
    if (at != nullptr && at != &SymbolTableRoot.head && NodeAs<xSystemNode>(at)->mscLevel >= 0)
        return NodeAs<xSystemNode>(at)->mscLevel;
    return DefaultMscLevel();
}

std::int32_t ProcessNodeLevel(xProcessNode* node)
{
    if (node->mscLevel >= 0) return node->mscLevel;
    return InheritedLevel(&node->head);
}

}  // namespace

std::int32_t GetMscTraceLevel(xPId pid)
{
    xProcessInstance* instance = InstanceOf(pid);
    if (instance == nullptr) return DefaultMscLevel();
    if (instance->mscLevel >= 0) return instance->mscLevel;
    return ProcessNodeLevel(instance->processNode);
}

int IsMscTraced(xPId pid) { return GetMscTraceLevel(pid) > 0 ? 1 : 0; }

int IsProcessNodeInMsc(xProcessNode* node) { return ProcessNodeLevel(node) > 0 ? 1 : 0; }

int IsBlockLevelMscTrace(xBlockNode* block)
{
    if (block->mscLevel == kMscBlockTrace) return 1;
    xSymbolNode* system = EnclosingSystem(block->head.parent);
    if (system != nullptr && system != &SymbolTableRoot.head && NodeAs<xSystemNode>(system)->mscLevel == kMscBlockTrace)
        return 1;
    return DefaultMscLevel() == kMscBlockTrace ? 1 : 0;
}

xBlockNode* GetMscBlockInstance(xPId pid)
{
    xProcessInstance* instance = InstanceOf(pid);
    if (instance == nullptr || instance->mscLevel >= 0 || instance->processNode->mscLevel >= 0) return nullptr;
    for (xSymbolNode* at = instance->processNode->head.parent; at != nullptr && at->kind != xSystemEC; at = at->parent)
        if (at->kind == xBlockEC && IsBlockLevelMscTrace(NodeAs<xBlockNode>(at))) return NodeAs<xBlockNode>(at);
    return nullptr;
}

int IsMscSignalShown(xSignalRecord* signal)
{
    const std::int32_t s = GetMscTraceLevel(signal->sender);
    const std::int32_t r = GetMscTraceLevel(signal->receiver);
    if (s == kMscBlockTrace && r == kMscBlockTrace)
        return GetMscBlockInstance(signal->sender) != GetMscBlockInstance(signal->receiver) ? 1 : 0;
    if (s >= 1 && r >= 1) return 1;
    return (s == 2 && r <= 0) || (s <= 0 && r == 2) ? 1 : 0;
}
