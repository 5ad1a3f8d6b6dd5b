// "xSet": the state file's lines that set kernel fields no ordinary command reaches; accepted only in restore mode.
#pragma once

#include "monitor/commands/command_handler.h"

// The keys in the order "?" lists them; each is matched exactly, letter case and all.
constexpr const char* kXSetKeyList =
    "ActiveSrv Address BlockInstNumber Call-Procedure ContSignal ExportedValue InTransition Nextstate Now "
    "pREPLY_Signal pREPLY_Waited_For ReadyQ RestartPAD RestartPRD RestartAddress RestoreDone Services "
    "SignalEntry StartUpSignalPar StaticFather Stop SyntVariable : ";

// One key and its arguments, acting on the monitor scope (instance, service, frame).
xCommandOutcome CmdXSet(const xCommandNode* command, const char* word);

// Makes "xSet" work while a state file is replayed; the monitor's install calls it once.
void InstallStateRestore();
