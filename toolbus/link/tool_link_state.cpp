// The state of the signal exchange and the tool links, and the stand-alone defaults of their partners.
#include "toolbus/link/tool_link_state.h"

#include "runtime/host/host.h"

xToolLinkState ToolLinks;

namespace {

constexpr xToolLinkPartners kStandAlone = {
    +[](const void**) -> const char* { return nullptr; },
    +[] { return false; },
};

template <typename Entry>
void FreeList(Entry*& head)
{
    while (head != nullptr) {
        Entry* entry = head;
        head = entry->next;
        FreeAndClear(entry);
    }
}

}  // namespace

xToolLinkPartners ToolLinkPartners = kStandAlone;

void ResetToolLinkState()
{
    FreeList(ToolLinks.quimChannels);
    FreeList(ToolLinks.foreignPIds);
    FreeAndClear(ToolLinks.conversionFrom);
    FreeAndClear(ToolLinks.conversionTo);
    FreeTextBuffer(&ToolLinks.mscRequest);
    FreeTextBuffer(&ToolLinks.mscEventText);
    ToolLinks = xToolLinkState{};
}

void ResetToolLinkPartners() { ToolLinkPartners = kStandAlone; }
