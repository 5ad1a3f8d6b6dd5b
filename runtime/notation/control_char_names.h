// Names of the control characters in value texts, shared by the value writer and the value reader.
#pragma once

// Entries 0-31 name codes 0-31, entry 32 names 127, entries 33-64 name codes 128-159.
constexpr int kControlCharNameCount = 65;
extern const char* const xControlCharNames[kControlCharNameCount];

// The name of a control character, or null for a character that is written as itself.
const char* ControlCharName(unsigned char code);
// The code that a name stands for (compared exactly), or -1 for a name outside the table.
int ControlCharCode(const char* name);
