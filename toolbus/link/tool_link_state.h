// The state of the signal exchange and the tool links: QUIM channels, foreign identities, directory conversion, MSC drawing.
#pragma once

#include <cstdint>

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// A channel whose signals belong to QUIM; new entries go to the head.
struct xQuimChannelEntry {
    xChannelNode* channel;
    xQuimChannelEntry* next;
};

// The identity of an instance in another simulator, kept so that its serial survives a round trip
// through this one: replies to it carry the serial the other side gave.
struct xForeignPIdEntry {
    xLocalPId local;  // serial: the other side's; instance: the environment's, as the kernel routes it there
    std::int32_t globalNode;
    xForeignPIdEntry* next;
};

// How an MSC event is shown once drawn: read from the environment at the first event.
enum class xMscPopupMode { NotRead, On, Off };

struct xToolLinkState {
    xQuimChannelEntry* quimChannels;
    xForeignPIdEntry* foreignPIds;
    std::int32_t foreignPIdCount;
    // The directory written in diagram references and the one shown instead; both null when none.
    char* conversionFrom;
    char* conversionTo;
    int showReferenceFailed;  // "Could not show" is said once per run
    xMscPopupMode mscPopup;
    xTextBuffer mscRequest;    // the 4106 request text
    xTextBuffer mscEventText;  // the quoted event
};

extern xToolLinkState ToolLinks;

// Frees the lists, the conversion pair and the buffers: back to program start.
void ResetToolLinkState();

// What the tool links ask of the monitor; each entry has a stand-alone default.
struct xToolLinkPartners {
    // The references of the symbol breakpoints in list order: each call moves *cursor (null at first) and
    // answers the next reference, or null when none is left. Default: none.
    const char* (*nextSymbolBreakpointReference)(const void** cursor);
    // True while an MSC log runs. Default: false.
    bool (*isMscLogActive)();
};

extern xToolLinkPartners ToolLinkPartners;

void ResetToolLinkPartners();
