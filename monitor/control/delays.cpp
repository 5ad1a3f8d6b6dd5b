// Performance-simulation delays: the per-kind table, the at-delay list, their listing and the delay file.
#include "monitor/control/delays.h"

#include "monitor/control/symbol_hook_links.h"
#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/symbol_type_names.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"

#include <cstring>

namespace {

// Allocates strlen + 1 zeroed bytes and copies the terminator too, so "abc" takes 4 bytes.
char* CopyText(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(AllocZeroed(size));
    std::memcpy(copy, text, size);
    return copy;
}

// The reference text is a separate allocation owned by the entry, so it is freed before the entry
// itself.
void FreeAtDelay(xAtDelay* entry)
{
    FreeAndClear(entry->reference);
    FreeAndClear(entry);
}

void FreeAtDelays()
{
    while (xMonitor.delays.atDelays != nullptr) {
        // The successor is read before the entry is freed. The head always points at a live entry
        // or null after each step.
        xAtDelay* next = xMonitor.delays.atDelays->next;
        FreeAtDelay(xMonitor.delays.atDelays);
        xMonitor.delays.atDelays = next;
    }
}

}  // namespace

void ResetDelays()
{
    // The at-delays must be freed first: StartDelayTables sets atDelays to null, which would
    // otherwise drop the list without freeing it.
    FreeAtDelays();
    xMonitor.delays = StartDelayTables();
}

xAtDelay* AppendAtDelay(const char* reference, xSymbolNode* owner, std::int32_t symbol, std::int32_t delay)
{
    auto* entry = static_cast<xAtDelay*>(AllocZeroed(sizeof(xAtDelay)));
    entry->reference = CopyText(reference);
    entry->owner = owner;
    entry->symbol = symbol;
    entry->delay = delay;
    // The new entry goes at the tail, which keeps creation order for the numbered listing and the
    // saved file.
    xAtDelay** link = &xMonitor.delays.atDelays;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = entry;
    return entry;
}

int RemoveAtDelays(const xSymbolNode* owner, std::int32_t symbol)
{
    int removed = 0;
    xAtDelay** link = &xMonitor.delays.atDelays;
    while (*link != nullptr) {
        xAtDelay* entry = *link;
        // An entry matches only when both the owner pointer and the symbol number are equal.
        if (entry->owner != owner || entry->symbol != symbol) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        FreeAtDelay(entry);
        ++removed;
    }
    return removed;
}

int CountAtDelays()
{
    int count = 0;
    for (const xAtDelay* entry = xMonitor.delays.atDelays; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

int AtDelaySymbolType(const xAtDelay* entry)
{
    // The answer stays xNoSymbol unless UnitSymbolReference writes a type.
    int type = xNoSymbol;
    UnitSymbolReference(entry->owner, entry->symbol, &type);
    return type;
}

bool IsPerformanceSimulationOn() { return xMonitor.delays.performanceSimulationOn; }

int NextAtDelay(const void** cursor, const xSymbolNode* unit, int symbolNumber, const char** reference,
                std::int32_t* delay)
{
    // A null cursor starts at the list head; otherwise the search resumes after the entry returned
    // last. For example, with two entries for symbol 5, successive calls answer 1, 1, then 0.
    const auto* last = static_cast<const xAtDelay*>(*cursor);
    for (const xAtDelay* entry = last != nullptr ? last->next : xMonitor.delays.atDelays; entry != nullptr;
         entry = entry->next) {
        if (entry->owner != unit || entry->symbol != symbolNumber) continue;
        *cursor = entry;
        *reference = entry->reference;
        *delay = entry->delay;
        return 1;
    }
    return 0;
}

std::int32_t SymbolTypeDelay(int symbolType, const char** name)
{
    *name = SymbolTypeName(symbolType);
    // The name comes from SymbolTypeName for any number. The delay is read only for types 0 to
    // xSymbolTypeCount - 1; any other type gives 0.
    return symbolType >= 0 && symbolType < xSymbolTypeCount ? xMonitor.delays.symbolDelays[symbolType] : 0;
}

void ListSymbolDelays()
{
    for (int type = 0; type < xSymbolTypeCount; ++type)
        PrintFormatted("%s : %d\n", SymbolTypeName(type), static_cast<int>(xMonitor.delays.symbolDelays[type]));
}

void ListAtDelays()
{
    int number = 0;
    for (const xAtDelay* entry = xMonitor.delays.atDelays; entry != nullptr; entry = entry->next) {
        // Entries are numbered from 1 in list order.
        PrintFormatted("\n%d\n", ++number);
        PrintFormatted("ZYT reference : %s\n", entry->reference);
        PrintFormatted("Object        : %s %s\nSymbol type   : %s\n", SymbolKindText(entry->owner->kind),
                       QualifiedSymbolName(entry->owner), SymbolTypeDisplayName(AtDelaySymbolType(entry)));
        PrintFormatted("Delay value   : %d\n", static_cast<int>(entry->delay));
    }
}

void WriteDelayFile(std::FILE* file)
{
    WriteFileText(file, "Define-Delay");
    // All per-kind values go on one line in type order, so reading the file back sets each kind by
    // position.
    for (const std::int32_t delay : xMonitor.delays.symbolDelays)
        WriteFileFormatted(file, " %d", static_cast<int>(delay));
    WriteFileText(file, "\n");
    WriteAtDelayCommands(file);
}

void WriteAtDelayCommands(std::FILE* file)
{
    for (const xAtDelay* entry = xMonitor.delays.atDelays; entry != nullptr; entry = entry->next)
        WriteFileFormatted(file, "Define-At-Delay %s %d\n", entry->reference, static_cast<int>(entry->delay));
}

// Until this runs, the links keep the defaults of ResetSymbolHookLinks, which answer no delays.
void InstallDelays()
{
    SymbolHookLinks.IsPerformanceSimulationOn = IsPerformanceSimulationOn;
    SymbolHookLinks.NextAtDelay = NextAtDelay;
    SymbolHookLinks.SymbolTypeDelay = SymbolTypeDelay;
}
