// The coverage commands: "Print-Coverage-Table", "Clear-Coverage-Table" and "Show-Coverage-Viewer".
#pragma once

#include "monitor/commands/command_handler.h"

// The profile and the details into a file (hint "cov"; "stdout" is the console).
xCommandOutcome CmdPrintCoverage(const xCommandNode* command, const char* word);
// The coverage counts of the symbol tree back to zero; the largest input-port lengths stay.
xCommandOutcome CmdClearCoverage(const xCommandNode* command, const char* word);
// Prints the symbol coverage, writes the table to the viewer's file and hands it to the coverage viewer.
xCommandOutcome CmdShowCoverageViewer(const xCommandNode* command, const char* word);
