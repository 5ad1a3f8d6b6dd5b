// PId texts of the value writer: process and instance number, stale and null PIds, other nodes, the bus form.
#include <charconv>

#include "runtime/host.h"
#include "runtime/monitor_settings.h"
#include "runtime/pointer_text.h"
#include "runtime/value_writer_parts.h"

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

// ":" and the instance number, "+" after it for a stale PId. Made here as one piece: a PId is on nearly
// every trace line, and the formatted append was the dearest step of writing one.
void WriteInstanceNumber(xTextBuffer buffer, std::int32_t number, bool alive)
{
    char text[kInstanceLimit];
    char* end = text;
    *end++ = ':';
    end = std::to_chars(end, text + sizeof text, number).ptr;
    if (!alive)
        *end++ = '+';
    AppendText(buffer, text, static_cast<std::uint32_t>(end - text));
}

}  // namespace

void WritePId(xTextBuffer buffer, const xPId* pid, const xSortDescriptor*, xWriteMode)
{
    const xPId p = Load<xPId>(pid);
    // Tools on the bus only hand the number back; the identity's serial maps it to this simulator's record.
    if (MonitorSettings.notation.pidBusForm == 1) {
        AppendFormattedWithLimit(buffer, 2 * kNumberLimit, "%d %u", p.globalNode,
                                 static_cast<unsigned>(PIdSerial(p)));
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
    if (xWriterLinks.AppendProcessQualifier != nullptr)
        xWriterLinks.AppendProcessQualifier(buffer, instance);
    AppendString(buffer, instance->processNode->head.name);
    // A stopped instance's record serves a new identity: the old PId is stale.
    WriteInstanceNumber(buffer, p.local->instanceNumber, IsPIdAlive(p) != 0);
}
