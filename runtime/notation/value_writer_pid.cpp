// PId texts of the value writer: process and instance number, stale and null PIds, other nodes, the bus form.
#include <charconv>

#include "runtime/host/address_slot.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/pointer_text.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/value_writer_parts.h"

using namespace value_writer;

namespace {

constexpr std::uint32_t kNumberLimit = 16;
constexpr std::uint32_t kInstanceLimit = 16;

// A PId that this simulator cannot name by process: the node number and the identity's address.
void WriteForeignPId(xTextBuffer buffer, xPId pid)
{
    AppendFormattedWithLimit(buffer, kNumberLimit, "%d ", pid.globalNode);
    AppendPointerText(buffer, pid.local);
}

// ":" and the instance number, "+" after it for a stale PId, at text; the end of what was written.
char* MakeInstanceNumber(char* text, char* end, std::int32_t number, bool alive)
{
    *text++ = ':';
    text = std::to_chars(text, end, number).ptr;
    if (!alive) *text++ = '+';
    return text;
}

// Writes the qualifier, the process name and the instance number, and remembers them when they fit. Kept
// out of line: a remembered text is the usual case.
[[gnu::noinline]] void WriteAndRemember(xTextBuffer buffer, const xLocalPId* local, xProcessInstance* instance,
                                        bool alive, xPIdText& remembered)
{
    const xProcessNode* process = instance->processNode;
    const xProcessQualifierLink qualifier = xHooks.AppendProcessQualifier;
    const std::uint32_t start = TextBufferLength(buffer);
    qualifier(buffer, instance);
    AppendString(buffer, process->head.name);
    char number[kInstanceLimit];
    const char* numberEnd = MakeInstanceNumber(number, number + sizeof number, local->instanceNumber, alive);
    AppendText(buffer, number, static_cast<std::uint32_t>(numberEnd - number));
    const std::uint32_t length = TextBufferLength(buffer) - start;
    if (length > kPIdTextSize) return;
    remembered = xPIdText{
        local,  process, process->head.name, local->instanceNumber, instance->BlockInstNumber, qualifier, alive,
        length, {}};
    std::memcpy(remembered.text, TextBufferText(buffer) + start, length);
}

// The slot of an identity's remembered text.
xPIdText& RememberedSlot(const xLocalPId* local)
{
    static_assert(kRememberedPIds == 64, "the slot is the top 6 bits of the mixed address");
    return ValueWriter.pidTexts[AddressSlot(local, 6)];
}

// Whether the remembered text is the identity's: it was made of what the identity still shows.
[[gnu::always_inline]] inline bool IsRememberedTextOf(const xPIdText& remembered, const xLocalPId* local,
                                                      const xProcessInstance* instance, bool alive)
{
    const xProcessNode* process = instance->processNode;
    return remembered.local == local && remembered.process == process && remembered.name == process->head.name &&
           remembered.instanceNumber == local->instanceNumber &&
           remembered.blockInstance == instance->BlockInstNumber &&
           remembered.qualifier == xHooks.AppendProcessQualifier && remembered.alive == alive;
}

// Alive while the record still names this identity as its Self (the instance has not stopped).
bool IsAliveIn(const xProcessInstance* instance, const xLocalPId* local) { return instance->Self.local == local; }

// The qualifier, the process name and the instance number as one piece, made once per identity: a PId is
// on nearly every trace line, and its pieces were the dearest steps of writing one.
void WriteQualifiedNameAndNumber(xTextBuffer buffer, const xLocalPId* local, xProcessInstance* instance)
{
    const bool alive = IsAliveIn(instance, local);
    xPIdText& remembered = RememberedSlot(local);
    if (IsRememberedTextOf(remembered, local, instance, alive))
        AppendRememberedText(buffer, remembered.text, remembered.length);
    else
        WriteAndRemember(buffer, local, instance, alive, remembered);
}

// WritePId of a PId value whose text is not at hand.
[[gnu::noinline]] void WritePIdGenerally(xTextBuffer buffer, xPId p)
{
    // Tools on the bus only hand the number back; the identity's serial maps it to this simulator's record.
    if (MonitorSettings.notation.pidBusForm == 1) {
        AppendFormattedWithLimit(buffer, 2 * kNumberLimit, "%d %u", p.globalNode, static_cast<unsigned>(PIdSerial(p)));
        return;
    }
    if (IsNullPId(p)) {
        AppendString(buffer, "null");
        return;
    }
    // Another program's identity is never followed: its local part is only a number to us.
    const bool ours = p.globalNode == GetGlobalNodeNumber() && p.local != nullptr;
    xProcessInstance* instance = ours ? p.local->instance : nullptr;
    if (instance == nullptr || instance->processNode == nullptr) {
        WriteForeignPId(buffer, p);
        return;
    }
    // A stopped instance's record serves a new identity: the old PId is stale.
    WriteQualifiedNameAndNumber(buffer, p.local, instance);
}

// The remembered text of a PId of this program's instances in the usual form, or null when it is not at
// hand: the text WritePIdGenerally would write, as those checks come out alike.
[[gnu::always_inline]] inline const xPIdText* TextAtHand(xPId p)
{
    if (MonitorSettings.notation.pidBusForm == 1 || !GlobalNode.known || p.globalNode != GlobalNode.number ||
        p.local == nullptr)
        return nullptr;
    const xProcessInstance* instance = p.local->instance;
    if (instance == nullptr || instance->processNode == nullptr) return nullptr;
    const xPIdText& remembered = RememberedSlot(p.local);
    return IsRememberedTextOf(remembered, p.local, instance, IsAliveIn(instance, p.local)) ? &remembered : nullptr;
}

// WritePId of a PId value; inline in both entries, as the trace writes one on nearly every line.
[[gnu::always_inline]] inline void WritePIdValue(xTextBuffer buffer, xPId p)
{
    if (const xPIdText* text = TextAtHand(p))
        AppendRememberedText(buffer, text->text, text->length);
    else
        WritePIdGenerally(buffer, p);
}

}  // namespace

void WritePId(xTextBuffer buffer, const xPId* pid, const xSortDescriptor*, xWriteMode)
{
    WritePIdValue(buffer, Load<xPId>(pid));
}

void WritePIdText(xTextBuffer buffer, xPId pid)
{
    if (!IsWrittenByItsRule(&xPIdDescriptor)) {
        WriteValue(buffer, &pid, &xPIdDescriptor);
        return;
    }
    // The notation does not change a PId's text.
    WritePIdValue(buffer, pid);
    EndWrittenValue(buffer);
}
