// Monitor settings that the run-time reads (logs, restore and save modes, value notation) and their start values.
#pragma once

#include <cstdio>

constexpr int kLogNameSize = 256;       // a log file name holds at most 255 characters
constexpr int kIntegerFormatSize = 10;  // an integer format text holds at most 9 characters

// One log of the monitor: the interaction log or the command log. The name is kept after
// "Log-Off" so that a later "Log-On" without a name reopens the same file.
struct xLogSetting {
    int on;
    std::FILE* file;
    char name[kLogNameSize];
};

// How values are written and read; changed by the monitor's notation commands.
struct xValueNotation {
    int asn1Notation;           // 1: ASN.1 notation, 0: SDL notation
    int refValueNotation;       // 1: a REF value prints the referenced value, 0: its address
    int refWithoutNew;          // 1: the referenced value in the form without "new"
    int detailedExaVar;         // 1: struct components holding their default are printed too
    int displayArrayWithIndex;  // 1: arrays print with their indices
    int integerOutputMode;      // 0 dec, 1 hex, 2 oct
    char integerOutputFormat[kIntegerFormatSize];
    char integerInputFormat[kIntegerFormatSize];
    int testToolNotation;  // 1 while a signal is encoded for the test tool
    int pidBusForm;        // 1 while PIds are written in their bus form
    int writeDepth;        // nesting depth of the value writer
};

struct xMonitorSettings {
    xLogSetting interactionLog;
    xLogSetting commandLog;
    int stateRestoreActive;  // a state file is being replayed: the output sink is silent
    int stateSaveActive;     // a state file is being written through the interaction log
    int waitForBusInput;     // after a remote command, wait for the keyboard or the bus first
    xValueNotation notation;
};

extern xMonitorSettings MonitorSettings;

// Start values of the monitor settings: logs off, no command files, an empty command
// line, SDL notation with "%d" integers, an empty remote command queue; then the settings
// that the kernel and the monitor keep themselves, through xHooks.ResetOwnedMonitorSettings.
void InitMonitorSettings();
