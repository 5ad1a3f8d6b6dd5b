// MSC trace levels: which level applies to an instance, block-level trace, and whether a signal is drawn.
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"

#include "monitor/trace/trace_settings.h"
#include "runtime/host/address_slot.h"
#include "runtime/host/host.h"
#include "runtime/kernel/scheduler.h"

namespace {

std::int32_t DefaultMscLevel() { return xMonitor.trace.defaults.mscLevel; }

// NULL stands for the running instance; a PId of another program for the environment's instance.
inline xProcessInstance* InstanceOf(xPId pid)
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

// The innermost enclosing block traced at block level, or null.
xBlockNode* BlockInstanceAbove(xProcessNode* node)
{
    for (xSymbolNode* at = node->head.parent; at != nullptr && at->kind != xSystemEC; at = at->parent)
        if (at->kind == xBlockEC && IsBlockLevelMscTrace(NodeAs<xBlockNode>(at))) return NodeAs<xBlockNode>(at);
    return nullptr;
}

// Both ends at block level: shown between different blocks. Otherwise shown between two traced ends, or
// from or to an unconditionally traced end whose other end is not traced.
bool IsShownBetween(const xMscEnd& s, const xMscEnd& r)
{
    if (s.level == kMscBlockTrace && r.level == kMscBlockTrace) return s.block != r.block;
    if (s.level >= 1 && r.level >= 1) return true;
    return (s.level == 2 && r.level <= 0) || (s.level <= 0 && r.level == 2);
}

// One walk up to the system gives both: the first block with a level, and the innermost block at block
// level (its own level 3, or any block when the system or the default has level 3).
[[gnu::noinline]] xMscEnd WalkAbove(const xProcessNode* node)
{
    std::int32_t level = xLevelNotSet;
    xBlockNode* innermost = nullptr;
    xBlockNode* ownBlockTrace = nullptr;
    xSymbolNode* at = node->head.parent;
    for (; at != nullptr && at->kind != xSystemEC; at = at->parent) {
        if (at->kind != xBlockEC) continue;
        xBlockNode* block = NodeAs<xBlockNode>(at);
        if (innermost == nullptr) innermost = block;
        if (ownBlockTrace == nullptr && block->mscLevel == kMscBlockTrace) ownBlockTrace = block;
        if (level < 0 && block->mscLevel >= 0) level = block->mscLevel;
    }
    const std::int32_t systemLevel =
        at != nullptr && at != &SymbolTableRoot.head ? NodeAs<xSystemNode>(at)->mscLevel : xLevelNotSet;
    if (level < 0) level = systemLevel >= 0 ? systemLevel : DefaultMscLevel();
    const bool blockTraceEverywhere = systemLevel == kMscBlockTrace || DefaultMscLevel() == kMscBlockTrace;
    return {level, blockTraceEverywhere ? innermost : ownBlockTrace};
}

// Every MSC event asks for the levels of its ends: the walk above a process node is kept until a block's
// or the system's level changes (ForgetMscLevelWalks) or the default does (checked at each use).
struct xKeptWalk {
    const xProcessNode* node;  // null: nothing kept
    std::int32_t defaultLevel;
    xMscEnd end;
};

constexpr int kKeptWalkBits = 5;
xKeptWalk keptWalks[1U << kKeptWalkBits];

xKeptWalk& KeptWalkSlot(const xProcessNode* node) { return keptWalks[AddressSlot(node, kKeptWalkBits)]; }

// Every MSC event asks this for both its ends: inline here, with the walk above the process out of line.
inline xMscEnd EndOf(xPId pid)
{
    xProcessInstance* instance = InstanceOf(pid);
    if (instance == nullptr) return {DefaultMscLevel(), nullptr};
    if (instance->mscLevel >= 0) return {instance->mscLevel, nullptr};
    xProcessNode* node = instance->processNode;
    if (node->mscLevel >= 0) return {node->mscLevel, nullptr};
    xKeptWalk& kept = KeptWalkSlot(node);
    if (kept.node != node || kept.defaultLevel != DefaultMscLevel()) kept = {node, DefaultMscLevel(), WalkAbove(node)};
    return kept.end;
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
    return BlockInstanceAbove(instance->processNode);
}

xMscEnd GetMscEnd(xPId pid) { return EndOf(pid); }

void ForgetMscLevelWalks()
{
    for (xKeptWalk& kept : keptWalks)
        kept = xKeptWalk{};
}

xMscEnds GetMscEnds(const xSignalRecord* signal) { return {EndOf(signal->sender), EndOf(signal->receiver)}; }

bool IsMscShownBetween(const xMscEnds& ends) { return IsShownBetween(ends.sender, ends.receiver); }

bool IsMscSignalShown(xSignalRecord* signal) { return IsMscShownBetween(GetMscEnds(signal)); }
