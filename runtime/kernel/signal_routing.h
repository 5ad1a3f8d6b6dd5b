// Paths of a signal through signal routes, channels and gates, and the choice of a receiving instance.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// A path holds the start node, the channels, routes and gates passed and the receiving node.
constexpr int xMaxPathLength = 50;

// Depth-first search for a path from `from` to the process node `to`: 1 found, -1 none (also when the path
// would outgrow xMaxPathLength or runs in a cycle). *depth is the last path entry used, untouched when from
// already is to. path holds xMaxPathLength nodes; only entries 0..depth mean anything afterwards.
int FindPathToReceiver(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode** via,
                       xSymbolNode** path, int* depth);
// The receiver of an output without one: the first process reached that takes the signal; NULL when none
// (found 0).
xPId FindReceiver(xSignalDefNode* signal, xPId sender, xSymbolNode** via, int* found, xSymbolNode** path, int* depth);
// The live instance of node that receives from sender (within the sender's block instance where the node's
// processes are grouped); null when none lives.
xProcessInstance* ChooseReceiverInstance(xProcessNode* node, xPId sender);
// The unit an output from this PId starts at: its active service's node, else its process node; the
// environment node for a PId of another program or one without a live instance.
xSymbolNode* SenderUnitNode(xPId sender);
// The process node of a receiving PId, the environment node for one of another program.
xSymbolNode* ReceiverProcessNode(xPId receiver);
