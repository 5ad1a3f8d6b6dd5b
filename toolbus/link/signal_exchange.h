// Signals between the system and its environment over the bus: the text form, QUIM's channels, sending and injecting.
#pragma once

#include <string_view>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// Signal texts: ["channel "] "signal receiver sender[ parameter]..." with PIds as "node serial"; a text
// from QUIM starts with a status. Incoming parameters may also be separated by commas.

// QUIM's channels. A channel counts as listed when it or its other direction is.
// 1 added; 0 already listed ("Channel already in list:" and the listed names are printed).
int AddQuimChannel(xChannelNode* channel);
bool IsQuimChannel(const xChannelNode* channel);

// Takes the record over: sends it to QUIM or broadcasts it as 26001, or drops it when the bus is gone.
// channel is the last node of the signal's path out of the system, or null.
void SendSignalToEnvironment(xSignalRecord* signal, xSymbolNode* channel);
// Decodes a signal text from the environment tool or from QUIM and outputs it into the system. A text
// that does not decode is dropped silently; a parameter that does not read is reported.
void InjectSignalFromText(const char* text, int fromQuim);

// Names among the environment's channels (the channels into the system), compared ignoring ASCII case.
xSignalDefNode* FindSignalByName(std::string_view name);
xChannelNode* FindChannelByName(std::string_view name);
// Equal length and equal once A-Z are folded to lower case; other characters compare unchanged.
bool EqualIgnoreCase(std::string_view a, std::string_view b);

// A PId in the bus form, as two plain words read from the command lexer.
struct xBusPId {
    std::int32_t node;
    std::uint32_t serial;
};
// True when the lexer gave two name tokens reading as a signed and an unsigned 32-bit number.
bool ReadBusPId(xBusPId* pid);
// The read-only identity that stands for another simulator's PId (its instance is the environment's).
xLocalPId* ForeignIdentity(std::int32_t node, std::uint32_t serial);
