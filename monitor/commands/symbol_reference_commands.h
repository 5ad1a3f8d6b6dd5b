// "Show-Next-Symbol" and "Show-Previous-Symbol": where the simulation stands, in the editor or as text.
#pragma once

#include "monitor/commands/command_handler.h"

// Shows the current (previous) symbol reference in the editor: 1 when there was one to show.
int ShowNextSymbolInEditor();
int ShowPreviousSymbolInEditor();

xCommandOutcome CmdShowNextSymbol(const xCommandNode* command, const char* word);
xCommandOutcome CmdShowPreviousSymbol(const xCommandNode* command, const char* word);
