// Stand-alone defaults of the terminal interface's calls to the tool bus.
#include "runtime/terminal_links.h"

namespace {

int Never() { return 0; }
int NeverClient(int) { return 0; }
void IgnoreText(const char*) {}
void Nothing() {}

constexpr xTerminalLinks kStandAlone = {
    Never, Never, NeverClient, IgnoreText, Nothing, Nothing,
};

}  // namespace

xTerminalLinks TerminalLinks = kStandAlone;

void ResetTerminalLinks() { TerminalLinks = kStandAlone; }
