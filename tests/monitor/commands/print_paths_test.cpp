// "Print-Paths": entries of the structural nodes with their connections, signal sets and pair marks.
#include "monitor/commands/print_paths.h"

#include "symbol_tree_fixture.h"

#include <string>

using symbol_tree::Attach;
using symbol_tree::Head;

namespace {

// Fixture that holds the symbol tree whose structural nodes are printed.
class PrintPathsTest : public TerminalTest {
protected:
    symbol_tree::Tree tree;
};

// Each entry starts with a newline, then the level and 2×level+1 spaces: level 2 gives five. A
// primed name is the other direction of a pair, and both directions get an entry.
TEST_F(PrintPathsTest, EveryStructuralNodeHasAnEntryAndBothDirectionsOfAPairAreListed)
{
    CmdPrintPaths(&tree.system.head, 0);
    EXPECT_EQ(Console(),
              "\n0 S System"
              "\n1   B Block"
              "\n2     P Process : R   SIGNALSET : ping t"
              "\n2     R Signalroute : C   WITH : ping pong"
              "\n2     R' Signalroute : P   WITH : ping"
              "\n1   C Channel :   WITH :"
              "\n1   C' Channel : R'   WITH :");
}

TEST_F(PrintPathsTest, GateIsNamedWithItsUnitAndServiceListsItsSignals)
{
    xChannelNode gate{Head(xGateEC, "G"), nullptr, nullptr, nullptr};
    Attach(&tree.type.head, &gate.head);
    xSymbolNode* connections[] = {&gate.head, &tree.routeBack.head, nullptr};
    xSignalDefNode* inputs[] = {&tree.pong, nullptr};
    xServiceNode service{};
    service.head = Head(xServiceEC, "Sv");
    service.connections = connections;
    service.validInputs = inputs;
    // The gate entry is printed directly at level 0, then the service at level 3 (seven spaces).
    // The service's gate connection appears qualified as "PT:G".
    PrintPathEntry(&gate.head, 0);
    CmdPrintPaths(&service.head, 3);
    EXPECT_EQ(Console(), "\n0 G Gate\n3       Sv : PT:G R'   SIGNALSET : pong");
}

TEST_F(PrintPathsTest, UnitWithoutListsHasEmptyLists)
{
    xProcessNode lonely{};
    lonely.head = Head(xProcessEC, "Lonely");
    CmdPrintPaths(&lonely.head, 0);
    // A unit with no connections or valid inputs prints both lists empty. An unnamed kind puts its
    // name first, as "Lonely Process".
    EXPECT_EQ(Console(), "\n0 Lonely Process :   SIGNALSET :");
}

}  // namespace
