// The marks the state file writer puts before an instance's port entries, read back from the raw lines.
#include "monitor/state/port_marks.h"

#include "monitor/lookup/monitor_globals.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace {

xPortMarks& Marks() { return xMonitor.stateRestore.portMarks; }

const char* SkipBlanks(const char* at)
{
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

}  // namespace

xMarkedPortLine ReadPortMark(const char* line, const char* command)
{
    xMarkedPortLine marked{nullptr, nullptr, false};
    xProcessInstance* instance = xMonitor.scope.process;
    if (line == nullptr || instance == nullptr) return marked;
    // "/*", then '*' for the signal to consume or a blank for another entry, the entry's number and "*/".
    const char* at = SkipBlanks(line);
    if (std::strncmp(at, "/*", 2) != 0 || (at[2] != '*' && at[2] != ' ')) return marked;
    const bool chosen = at[2] == '*';
    at += 3;
    if (std::isdigit(static_cast<unsigned char>(*at)) == 0) return marked;
    while (std::isdigit(static_cast<unsigned char>(*at)) != 0)
        ++at;
    if (std::strncmp(at, "*/", 2) != 0) return marked;
    // The mark belongs to the command right after it.
    at = SkipBlanks(at + 2);
    const std::size_t length = std::strlen(command);
    if (std::strncmp(at, command, length) != 0 || std::isgraph(static_cast<unsigned char>(at[length])) != 0)
        return marked;
    return {instance, InputPortOf(instance)->prev, chosen};
}

void KeepPortMark(const xMarkedPortLine& line)
{
    if (line.instance == nullptr) return;
    xSignalRecord* port = InputPortOf(line.instance);
    xSignalRecord* appended = port->prev;
    // The line sent its signal elsewhere, or sent none.
    if (appended == port || appended == line.lastBefore) return;
    if (Marks().instance != line.instance) Marks() = xPortMarks{line.instance, {}};
    Marks().chosen[appended] = line.chosen;
}

void ForgetPortMark(const xSignalRecord* entry) { Marks().chosen.erase(entry); }

std::unordered_map<const void*, bool> SpendPortMarks(const xProcessInstance* instance)
{
    if (Marks().instance != instance) return {};
    return std::exchange(Marks(), xPortMarks{}).chosen;
}
