// Depth-first path search over signal routes, channels and gates, and the choice of the receiving instance.
#include "runtime/kernel/signal_routing.h"

#include "runtime/host/host.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/path_cache.h"

namespace {

bool IsProcessKind(const xSymbolNode* node) { return node->kind == xProcessEC || node->kind == xProcessTypeEC; }

bool IsServiceKind(const xSymbolNode* node) { return node->kind == xServiceEC || node->kind == xServiceTypeEC; }

bool IsChannelKind(const xSymbolNode* node)
{
    return node->kind == xChannelEC || node->kind == xSignalrouteEC || node->kind == xGateEC;
}

// The environment's own process node when the program has one, else the fixed xEnvNode;
// JudgeProcess and FindReceiver compare against this node to recognise the environment.
xSymbolNode* EnvironmentNode()
{
    return xKernel.xEnvProcessNode != nullptr ? HeadOf(xKernel.xEnvProcessNode) : HeadOf(&xEnvNode);
}

// The outgoing connection list of a process, service, channel, route or gate; null for any other
// kind, which NextCandidate treats as an empty level.
xSymbolNode** ConnectionsOf(xSymbolNode* node)
{
    if (IsProcessKind(node)) return NodeAs<xProcessNode>(node)->connections;
    if (IsServiceKind(node)) return NodeAs<xServiceNode>(node)->connections;
    if (IsChannelKind(node)) return NodeAs<xChannelNode>(node)->connections;
    return nullptr;
}

// The unit's valid input set holds the signal (processes and services only).
bool Accepts(xSymbolNode* unit, const xSignalDefNode* signal)
{
    if (IsProcessKind(unit)) return IsSignalInSet(signal, NodeAs<xProcessNode>(unit)->validInputs);
    if (IsServiceKind(unit)) return IsSignalInSet(signal, NodeAs<xServiceNode>(unit)->validInputs);
    return false;
}

bool Conveys(xSymbolNode* channel, const xSignalDefNode* signal)
{
    return IsChannelKind(channel) && IsSignalInSet(signal, NodeAs<xChannelNode>(channel)->signalSet);
}

// A process reached this way takes whatever its route delivers.
bool EndsAtProcess(const xSymbolNode* previous)
{
    if (previous->kind == xSignalrouteEC) return true;
    // A gate qualifies only when its parent is a process; a gate of any other unit leaves the
    // decision to the valid input test.
    return previous->kind == xGateEC && previous->parent != nullptr && IsProcessKind(previous->parent);
}

// Pass tries the next sibling, Enter descends into a channel's connections, Found ends with
// success, and NoPath ends the whole search with -1.
enum class xStep { Pass, Enter, Found, NoPath };

struct xPathSearch {
    xSignalDefNode* signal;
    xSymbolNode* start;
    xSymbolNode** firstLevel;
    // fromVia: firstLevel is the caller's via list rather than the start's own connections.
    bool fromVia;
    // FindReceiver ends at any process that takes the signal; FindPathToReceiver only at `to`.
    bool anyReceiver;
    xSymbolNode* to;
    // The caller's buffer of xMaxPathLength nodes; entry 0 is the start.
    xSymbolNode** path;
};

// Level 1 takes only the entries that can carry the signal away from the start.
bool IsFirstLevelCandidate(const xPathSearch& s, xSymbolNode* node)
{
    // A via entry that is not a channel, route or gate never qualifies, since Conveys is false for
    // it.
    if (s.fromVia || IsChannelKind(node)) return Conveys(node, s.signal);
    return Accepts(node, s.signal);
}

// A via entry pointing back at the sender is the other direction of the one meant.
xSymbolNode* AwayFromStart(const xPathSearch& s, xSymbolNode* node)
{
    if (!s.anyReceiver || !s.fromVia || !IsChannelKind(node)) return node;
    auto* channel = NodeAs<xChannelNode>(node);
    xSymbolNode** connections = channel->connections;
    // Example: via names channel C whose connections[0] is the sender's unit; C's twin is used
    // instead, so the walk leads away from the sender.
    if (connections != nullptr && connections[0] == s.start && channel->twin != nullptr) return HeadOf(channel->twin);
    return node;
}

// The index is advanced past every entry inspected, so a level resumed after a backtrack continues
// with the next sibling; above level 1 entries are returned unfiltered and left to Judge.
xSymbolNode* NextCandidate(const xPathSearch& s, xSymbolNode** list, int& index, int level)
{
    if (list == nullptr) return nullptr;
    while (list[index] != nullptr) {
        xSymbolNode* node = list[index++];
        if (level > 1) return node;
        node = AwayFromStart(s, node);
        if (IsFirstLevelCandidate(s, node)) return node;
    }
    return nullptr;
}

xStep JudgeProcess(const xPathSearch& s, xSymbolNode* candidate, xSymbolNode* previous)
{
    // The environment takes any signal, and a process reached over a route or a process's gate
    // takes what arrives; otherwise its valid input set decides.
    const bool takes = candidate == EnvironmentNode() || EndsAtProcess(previous) || Accepts(candidate, s.signal);
    if (s.anyReceiver) return takes ? xStep::Found : xStep::Pass;
    if (candidate != s.to) return xStep::Pass;
    // The receiver is reached, but not by a way that delivers this signal: no other way is tried.
    return takes ? xStep::Found : xStep::NoPath;
}

xStep Judge(const xPathSearch& s, xSymbolNode* candidate, xSymbolNode* previous)
{
    if (IsProcessKind(candidate)) return JudgeProcess(s, candidate, previous);
    if (IsServiceKind(candidate)) {
        // With a fixed target, a service ends the search only when it belongs to `to`.
        const bool ours = s.anyReceiver || candidate->parent == s.to;
        return ours && Accepts(candidate, s.signal) ? xStep::Found : xStep::Pass;
    }
    // A channel, route or gate that carries the signal is entered; one that does not carry it is
    // skipped.
    if (Conveys(candidate, s.signal)) return xStep::Enter;
    return xStep::Pass;
}

bool IsOnPath(xSymbolNode* const* path, int level, const xSymbolNode* node)
{
    for (int i = 0; i < level; ++i)
        if (path[i] == node) return true;
    return false;
}

// 1 with *depth the level where the search ended, or -1. Never deeper than the path's bound and never
// twice through the same node, so channels that lead in a circle end in "no path".
int RunSearch(const xPathSearch& s, int* depth)
{
    // lists[level] and next[level] hold each open level's connection list and resume index; index
    // 0 is unused because path[0] is the start.
    xSymbolNode** lists[xMaxPathLength];
    int next[xMaxPathLength];
    s.path[0] = s.start;
    int level = 1;
    lists[1] = s.firstLevel;
    next[1] = 0;
    while (level > 0) {
        xSymbolNode* candidate = NextCandidate(s, lists[level], next[level], level);
        // The level is exhausted, so the search backs up to the parent level; path entries beyond
        // the new level are left stale.
        if (candidate == nullptr) {
            --level;
            continue;
        }
        s.path[level] = candidate;
        switch (Judge(s, candidate, s.path[level - 1])) {
        case xStep::Found:
            *depth = level;
            return 1;
        case xStep::NoPath:
            return -1;
        case xStep::Enter:
            // A channel that is too deep or already on the path is treated as passed. Example:
            // with path [P, R1, C1] and R1 offered again at level 3, IsOnPath finds it at path[1]
            // and does not enter it.
            if (level + 1 < xMaxPathLength && !IsOnPath(s.path, level, candidate)) {
                ++level;
                lists[level] = ConnectionsOf(candidate);
                next[level] = 0;
            }
            break;
        case xStep::Pass:
            break;
        }
    }
    return -1;
}

xProcessInstance* LocalInstance(xPId pid)
{
    // Null for a PId of another global node or for one without a local part.
    if (pid.globalNode != GetGlobalNodeNumber() || pid.local == nullptr) return nullptr;
    return pid.local->instance;
}

// The search, out of line: a remembered path is the usual case.
[[gnu::noinline]] int SearchPathToReceiver(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to,
                                           xSymbolNode** via, xSymbolNode** path, int* depth)
{
    // The search follows the via list when one is given, else from's connections; anyReceiver is
    // false, so only `to` ends it.
    const xPathSearch search{signal, from, via != nullptr ? via : ConnectionsOf(from), via != nullptr, false, to, path};
    const int found = RunSearch(search, depth);
    // Only searches without a via list are remembered, because a via list is not among what
    // RememberPath is given.
    if (via == nullptr && found == 1) RememberPath(signal, from, to, path, *depth);
    return found;
}

}  // namespace

xSymbolNode* SenderUnitNode(xPId sender)
{
    const xProcessInstance* instance = LocalInstance(sender);
    if (instance == nullptr || instance->processNode == nullptr) return EnvironmentNode();
    // A process with a running service starts its output from that service.
    if (instance->ActiveSrv != nullptr) return HeadOf(instance->ActiveSrv->serviceNode);
    return HeadOf(instance->processNode);
}

xSymbolNode* ReceiverProcessNode(xPId receiver)
{
    const xProcessInstance* instance = LocalInstance(receiver);
    if (instance == nullptr || instance->processNode == nullptr) return EnvironmentNode();
    return HeadOf(instance->processNode);
}

int FindPathToReceiver(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode** via,
                       xSymbolNode** path, int* depth)
{
    // A unit sending to itself needs no path, and *depth is left untouched.
    if (from == to) return 1;
    // A service that accepts the signal and sits inside the target process reaches it directly.
    if (IsServiceKind(from) && from->parent == to && Accepts(from, signal)) return 1;
    if (via == nullptr && FindRememberedPath(signal, from, to, path, depth)) return 1;
    return SearchPathToReceiver(signal, from, to, via, path, depth);
}

xPId FindReceiver(xSignalDefNode* signal, xPId sender, xSymbolNode** via, int* found, xSymbolNode** path, int* depth)
{
    *found = 0;
    xSymbolNode* start = SenderUnitNode(sender);
    // Without a via list, a sender unit that accepts the signal receives it itself.
    if (via == nullptr && start != EnvironmentNode() && Accepts(start, signal)) {
        *found = 1;
        return sender;
    }
    const xPathSearch search{signal,  start, via != nullptr ? via : ConnectionsOf(start), via != nullptr, true,
                             nullptr, path};
    int level = -1;
    // When no path exists, *depth is left as it was and *found stays 0.
    if (RunSearch(search, &level) < 0) return xNullPId;
    xSymbolNode* end = path[level];
    // When a service is found, its enclosing process receives the signal.
    if (IsServiceKind(end)) end = end->parent;
    xProcessInstance* receiver = ChooseReceiverInstance(NodeAs<xProcessNode>(end), sender);
    *depth = level;
    if (receiver == nullptr) return xNullPId;
    *found = 1;
    return receiver->Self;
}

xProcessInstance* ChooseReceiverInstance(xProcessNode* node, xPId sender)
{
    xProcessInstance* first = node->activeInstances != nullptr ? *node->activeInstances : nullptr;
    const xProcessInstance* from = sender.local != nullptr ? sender.local->instance : nullptr;
    // Ungrouped nodes, senders without a local process, and senders in another group all take the
    // first instance.
    if (node->blockInstanceGroup == 0 || from == nullptr || from->processNode == nullptr ||
        from->processNode->blockInstanceGroup != node->blockInstanceGroup)
        return first;
    // Example: a sender in block instance 2 of the same group gets the live instance numbered 2;
    // if none lives, the result is null even when other instances do.
    for (xProcessInstance* instance = first; instance != nullptr; instance = instance->nextInstance)
        if (instance->BlockInstNumber == from->BlockInstNumber) return instance;
    return nullptr;
}
