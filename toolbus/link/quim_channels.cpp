// The list of channels whose signals go to the QUIM test tool.
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "toolbus/link/signal_exchange.h"
#include "toolbus/link/tool_link_state.h"

// A channel matches when its own entry or its twin's entry is listed, so either direction counts;
// the walk is linear over ToolLinks.quimChannels.
bool IsQuimChannel(const xChannelNode* channel)
{
    if (channel == nullptr) return false;
    for (const xQuimChannelEntry* entry = ToolLinks.quimChannels; entry != nullptr; entry = entry->next)
        if (entry->channel == channel || (channel->twin != nullptr && entry->channel == channel->twin)) return true;
    return false;
}

int AddQuimChannel(xChannelNode* channel)
{
    if (channel == nullptr) return 0;
    // Because the check also matches the twin, adding the reverse direction of a listed channel is
    // refused, and the current list is printed.
    if (IsQuimChannel(channel)) {
        PrintText("Channel already in list:");
        for (const xQuimChannelEntry* entry = ToolLinks.quimChannels; entry != nullptr; entry = entry->next)
            PrintFormatted(" %s", entry->channel->head.name);
        PrintText("\n");
        return 0;
    }
    // New entries are pushed at the head, so the list runs newest first.
    auto* entry = static_cast<xQuimChannelEntry*>(AllocZeroed(sizeof(xQuimChannelEntry)));
    entry->channel = channel;
    entry->next = ToolLinks.quimChannels;
    ToolLinks.quimChannels = entry;
    return 1;
}
