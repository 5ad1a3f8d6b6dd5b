// The value writer: every sort's value as text in the SDL, ASN.1 or test-tool notation, driven by its descriptor.
#pragma once

#include <cstdint>

#include "runtime/host/pointer_list.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/time_values.h"
#include "runtime/values/sort_descriptors.h"

// The mode word composed from the notation settings at each WriteValue and passed down the recursion.
using xWriteMode = int;
constexpr xWriteMode xNotationMask = 3;
constexpr xWriteMode xSdlNotation = 0;
constexpr xWriteMode xAsn1Notation = 1;
constexpr xWriteMode xTestToolNotation = 2;
constexpr xWriteMode xRefAsAddress = 4;   // Ref, Own and Oref values as addresses
constexpr xWriteMode xRefWithoutNew = 8;  // referenced data without "new ( " and " )"

// A value nested deeper than this many WriteValue calls (through sorts' own write operations) shows "...";
// so does a ValueToText nested that deep.
constexpr int kMaxNestedWrites = 20;
constexpr int kValueTextPoolSize = 20;
// Components, elements and referenced data nested deeper than this show "...", so no value, however deep
// or long its chain of references, can exhaust the stack.
constexpr int kMaxValueNesting = 2000;

// The longest time text: a sign, ten digits of seconds, the point and four decimals fit with room.
constexpr std::uint32_t kTimeTextSize = 40;

// A time and its text.
struct xTimeText {
    xTime time;
    char text[kTimeTextSize];
    std::uint32_t length;  // 0: nothing written yet
};

// A PId's text ("Producer2:1", "Io:1+", with the process qualifier when there is one), remembered for its
// identity: the trace writes the same few PIds on nearly every line.
constexpr std::uint32_t kPIdTextSize = 64;
constexpr int kRememberedPIds = 64;
using xProcessQualifierLink = void (*)(xTextBuffer buffer, xProcessInstance* instance);
struct xPIdText {
    const xLocalPId* local;  // the identity whose slot it is; null: a free slot
    // What the text was made of (the process node's name, never changed while running, by its address);
    // the entry holds while the identity still shows all of it.
    const xProcessNode* process;
    const char* name;
    std::int32_t instanceNumber;
    std::int32_t blockInstance;
    xProcessQualifierLink qualifier;
    bool alive;
    std::uint32_t length;
    char text[kPIdTextSize];
};

// The writer's program-wide state; the notation settings and writeDepth live in MonitorSettings.notation.
struct xValueWriterState {
    // Targets of the references written so far in the current outermost value (during "Save-State": in the
    // whole state file); entry i is named "old i+1".
    xPointerList WrittenRefs;
    xTextBuffer valueTextPool[kValueTextPoolSize];
    int valueTextLevel;  // -1 before the first ValueToText
    int valueNesting;    // components and references being written
    // The last two times written, lastTimes[lastTimeUsed] the one asked for last: Now and a timer's time
    // take turns on the trace lines.
    xTimeText lastTimes[2];
    int lastTimeUsed;
    xPIdText pidTexts[kRememberedPIds];
};
extern xValueWriterState ValueWriter;

// Frees the reference list and the ValueToText pool; back to the state before the first write.
void ResetValueWriter();

// The process qualifiers may read otherwise (the symbol tree was rebuilt): PId texts are made afresh.
void ForgetRememberedPIdTexts();

// Clears the two modes of the tool-bus signal coder (test-tool notation, PId bus form); start-up calls it.
void ResetValueNotationModes();

// The mode word of the current settings.
xWriteMode CurrentWriteMode();

// Appends the value's text in the current notation and terminates the buffer's text. Never fails.
void WriteValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort);
// The writer proper: appends without terminating.
void WriteValueOfSort(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode);
// The value's text in a pool buffer, valid until the next ValueToText at the same nesting level.
const char* ValueToText(void* value, const xSortNode* sortNode);
// A PId's text: "Io:1", "Io:1+" for a stopped instance, "null", another node's "node address", or in the
// bus form "node serial". The descriptor and mode are not used.
void WritePId(xTextBuffer buffer, const xPId* pid, const xSortDescriptor* sort, xWriteMode mode);
// The texts the trace shows for a PId and for a time, written as whole values (terminated).
void WritePIdText(xTextBuffer buffer, xPId pid);
void WriteTimeText(xTextBuffer buffer, xTime time);
// The name of the first literal with the value, else defaultText.
const char* FindLiteralName(int value, const xEnumLiteral* literals, int count, const char* defaultText);
// Ends the "old %d" numbering; "Save-State" calls it when the state file is complete.
void FreeWrittenRefs();
