// Commands that reach other tools or show where the simulation is: environment and QUIM handling, the user
// interfaces and the SDL editor, the generated source line, and the directory conversion of references.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// What these commands ask of the tool-bus link, filled in where the monitor and the link are put together.
// The defaults are those of a simulator without the tool links: never connected, nothing started, no
// editor; the directory conversion pair is kept here until the link takes it over.
struct xToolCommandLinks {
    bool (*isConnected)();
    // Signals to and from the environment go over the bus.
    bool (*isEnvironmentHandlingOn)();
    void (*setEnvironmentHandling)(int on);
    // Signals and time are exchanged with the QUIM test tool.
    bool (*isTestToolHandlingOn)();
    void (*setTestToolHandling)(int on);
    // 1 when the channel was added to QUIM's channels; 0 (after the link's message) when it or its twin
    // is listed already.
    int (*addQuimChannel)(xSymbolNode* channel);
    // Client ids; 0 when nothing could be started or connected.
    std::int32_t (*startEnvironmentUI)();
    std::int32_t (*startSimUI)();
    std::int32_t (*connectToEditor)();
    // silent 0: says "Editor disconnected\n" or "Editor not connected\n".
    void (*disconnectEditor)(int silent);
    // set 1: (from, to) becomes the pair, copied; an empty from removes it with "Removed conversion\n".
    // Then, in every case, shows the pair: "\"%s\" = \"%s\"\n" or "No conversion\n".
    void (*setGrConversion)(int set, const char* from, const char* to);
};

extern xToolCommandLinks ToolCommandLinks;

// Every link back to its default; the kept conversion pair is forgotten.
void ResetToolCommandLinks();

// "Start-SDL-Env" and "Start-ZYT-Env", "Stop-SDL-Env" and "Stop-ZYT-Env", "Call-SDL-Env" and "Call-ZYT-Env".
xCommandOutcome CmdStartSdlEnv(const xCommandNode* command, const char* word);
xCommandOutcome CmdStopSdlEnv(const xCommandNode* command, const char* word);
xCommandOutcome CmdCallSdlEnv(const xCommandNode* command, const char* word);
xCommandOutcome CmdStartQuimCom(const xCommandNode* command, const char* word);
xCommandOutcome CmdStopQuimCom(const xCommandNode* command, const char* word);
// A channel to the environment whose signals go to QUIM; switches both handlings on.
xCommandOutcome CmdQuimChannel(const xCommandNode* command, const char* word);
xCommandOutcome CmdStartUI(const xCommandNode* command, const char* word);
xCommandOutcome CmdStartSimUI(const xCommandNode* command, const char* word);
xCommandOutcome CmdConnectToEditor(const xCommandNode* command, const char* word);
xCommandOutcome CmdDisconnectEditor(const xCommandNode* command, const char* word);
// The generated source position of the current statement, printed and shown in the organizer.
xCommandOutcome CmdShowCLineNumber(const xCommandNode* command, const char* word);
// "GR-Conversion": the directory written in references and the one to show instead.
xCommandOutcome CmdGrConversion(const xCommandNode* command, const char* word);
