// Looking up incoming signal and channel names among the environment's channels into the system.
#include "toolbus/link/signal_exchange.h"

#include "runtime/kernel/scheduler.h"

namespace {

// Only the ASCII capitals A to Z are folded, so any other byte, including non-ASCII letters, must
// match exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsChannelNode(const xSymbolNode* node)
{
    return node->kind == xChannelEC || node->kind == xSignalrouteEC || node->kind == xGateEC;
}

// The environment's connections that are channels, in list order; null after the last.
xChannelNode* EnvironmentChannel(int index)
{
    xSymbolNode** connections = xEnvNode.connections;
    if (connections == nullptr) return nullptr;
    // The connections list ends at a null entry, and each call rescans it from the start.
    for (int i = 0, found = 0; connections[i] != nullptr; ++i) {
        if (!IsChannelNode(connections[i])) continue;
        // found counts only channels, signal routes and gates, so with connections [block,
        // channel, gate] index 1 returns the gate.
        if (found++ == index) return NodeAs<xChannelNode>(connections[i]);
    }
    return nullptr;
}

bool HasName(const xSymbolNode& head, std::string_view name)
{
    // A node without a name never matches, not even an empty name.
    return head.name != nullptr && EqualIgnoreCase(head.name, name);
}

}  // namespace

bool EqualIgnoreCase(std::string_view a, std::string_view b)
{
    // Names of different lengths are refused before any byte is folded.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

xChannelNode* FindChannelByName(std::string_view name)
{
    // The first match in list order wins, so a later channel with the same name is never returned.
    for (int i = 0; xChannelNode* channel = EnvironmentChannel(i); ++i)
        if (HasName(channel->head, name)) return channel;
    return nullptr;
}

xSignalDefNode* FindSignalByName(std::string_view name)
{
    for (int i = 0; xChannelNode* channel = EnvironmentChannel(i); ++i) {
        // A channel without a signal set is skipped; a set ends at a null entry.
        if (channel->signalSet == nullptr) continue;
        for (xSignalDefNode** signal = channel->signalSet; *signal != nullptr; ++signal)
            if (HasName((*signal)->head, name)) return *signal;
    }
    return nullptr;
}
