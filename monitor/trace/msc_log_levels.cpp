// MSC trace levels: which level applies to an instance, block-level trace, and whether a signal is drawn.
#include "monitor/trace/msc_log.h"

#include "monitor/trace/trace_settings.h"
#include "runtime/host/host.h"
#include "runtime/kernel/scheduler.h"

namespace {

std::int32_t DefaultMscLevel() { return xTrace.defaults.mscLevel; }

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

bool IsMscTraced(xPId pid) { return GetMscTraceLevel(pid) > 0; }

bool IsProcessNodeInMsc(xProcessNode* node) { return ProcessNodeLevel(node) > 0; }

bool IsBlockLevelMscTrace(xBlockNode* block)
{
    if (block->mscLevel == kMscBlockTrace) return true;
    xSymbolNode* system = EnclosingSystem(block->head.parent);
    if (system != nullptr && system != &SymbolTableRoot.head && NodeAs<xSystemNode>(system)->mscLevel == kMscBlockTrace)
        return true;
    return DefaultMscLevel() == kMscBlockTrace;
}

xBlockNode* GetMscBlockInstance(xPId pid)
{
    xProcessInstance* instance = InstanceOf(pid);
    if (instance == nullptr || instance->mscLevel >= 0 || instance->processNode->mscLevel >= 0) return nullptr;
    for (xSymbolNode* at = instance->processNode->head.parent; at != nullptr && at->kind != xSystemEC; at = at->parent)
        if (at->kind == xBlockEC && IsBlockLevelMscTrace(NodeAs<xBlockNode>(at))) return NodeAs<xBlockNode>(at);
    return nullptr;
}

bool IsMscSignalShown(xSignalRecord* signal)
{
    const std::int32_t s = GetMscTraceLevel(signal->sender);
    const std::int32_t r = GetMscTraceLevel(signal->receiver);
    if (s == kMscBlockTrace && r == kMscBlockTrace)
        return GetMscBlockInstance(signal->sender) != GetMscBlockInstance(signal->receiver);
    if (s >= 1 && r >= 1) return true;
    return (s == 2 && r <= 0) || (s <= 0 && r == 2);
}
