// Stand-alone defaults of the bus link's calls to the monitor and the signal exchange.
#include "toolbus/link/link_partners.h"

#include "toolbus/link/simulator_link.h"

namespace {

constexpr xLinkPartners kStandAlone = {
    +[](char) {},
    +[](const char*, int) {},
    +[] {},
    +[](int) { ToolBus.sdlEditorClient = 0; },
    +[]() -> const char* { return ""; },
};

}  // namespace

xLinkPartners LinkPartners = kStandAlone;

void ResetLinkPartners() { LinkPartners = kStandAlone; }
