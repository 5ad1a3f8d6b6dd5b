// Input-port and timer commands: examine and remove queued signals, examine queued timers, set and reset timers.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/instances.h"

#include <cstdint>

// Entry n (from 1) of the instance's input port, a start-up signal at the head not counted; null when the
// port holds fewer entries.
xSignalRecord* InputPortEntry(xProcessInstance* instance, std::int32_t n);

// "Examine-Signal-Instance", "Remove-Signal-Instance": an entry of the scope instance's input port.
xCommandOutcome CmdExamineSignalInstance(const xCommandNode* command, const char* word);
xCommandOutcome CmdRemoveSignalInstance(const xCommandNode* command, const char* word);
// "Examine-Timer-Instance": an entry of the timer queue.
xCommandOutcome CmdExamineTimerInstance(const xCommandNode* command, const char* word);
// "Set-Timer", "Reset-Timer": a SET or RESET of a timer of the scope instance, as its own action would.
xCommandOutcome CmdSetTimer(const xCommandNode* command, const char* word);
xCommandOutcome CmdResetTimer(const xCommandNode* command, const char* word);
