// The delay commands of performance simulation.
#include "monitor/commands/delay_commands.h"

#include "monitor/control/delays.h"
#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/symbol_type_names.h"
#include "monitor/lookup/whole_file.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"

#include <memory>
#include <string>

namespace {

std::unique_ptr<char[]> NewTokenText() { return std::make_unique<char[]>(kTokenTextSize); }

// A delay is a plain decimal number: a minus sign is a token of its own, so it never reads as one.
bool ScanDelay(xToken token, const char* text, std::int32_t* delay)
{
    // Both tests must pass: the token must be a name, and ScanDecimalPrefix must report Number.
    // For a name token "12" that scan stores 12 in *delay.
    return token == xTokenName && ScanDecimalPrefix(text, delay) == xNumberScan::Number;
}

// False ends the command: "[" silently, anything else that is no number with "Illegal value\n".
bool TakeTypeDelay(xToken token, const char* text, std::int32_t* delay)
{
    if (ScanDelay(token, text, delay)) return true;
    // The caller stops on false either way, so the delays already stored for earlier types stay as
    // they are.
    if (token != xTokenLeftBracket) PrintText("Illegal value\n");
    return false;
}

// Asks for the value of one symbol type while the line holds none ("?" asks again).
xToken AskTypeDelay(int type, xToken token, char* text)
{
    // An end of line prompts for this type. A "?" prints the prompt and throws away the rest of
    // the line. Both then read a fresh token. Any other token leaves the loop and is handed back
    // for TakeTypeDelay to judge.
    while (token == xTokenQuestion || token == xTokenEndOfLine) {
        // The prompt names the type through SymbolTypeName, so each question says which of the
        // per-type delays it wants.
        const std::string prompt = std::string("Delay value for ") + SymbolTypeName(type) + " : ";
        if (token == xTokenEndOfLine) {
            PromptUnlessReadingFile(prompt.c_str());
        } else {
            PrintText(prompt.c_str());
            SkipRestOfLine();
        }
        token = ReadToken(text);
    }
    return token;
}

// Echoes the entry that AppendAtDelay just returned: the reference text, the owner's kind and
// qualified name, the symbol type taken from the entry, and the value.
void PrintNewAtDelay(const xAtDelay* entry)
{
    PrintFormatted("\nNew delay at : %s\n", entry->reference);
    PrintFormatted("Object       : %s %s\nSymbol type  : %s\n", SymbolKindText(entry->owner->kind),
                   QualifiedSymbolName(entry->owner), SymbolTypeDisplayName(AtDelaySymbolType(entry)));
    PrintFormatted("Delay value  : %d\n", static_cast<int>(entry->delay));
}

}  // namespace

xCommandOutcome CmdListDelay(const xCommandNode*, const char*)
{
    // The per-type delays come first and the at-delays after them; the command reads no arguments.
    ListSymbolDelays();
    ListAtDelays();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDefineDelay(const xCommandNode*, const char*)
{
    const auto text = NewTokenText();
    xToken token = ReadToken(text.get());
    // A bare command gets one general prompt before the per-type loop. After that the loop asks
    // per type only where values run out.
    if (token == xTokenEndOfLine) {
        PromptUnlessReadingFile("Delay values : ");
        token = ReadToken(text.get());
    }
    // Types are filled in index order into xMonitor.delays.symbolDelays. For example, "5 7 x"
    // stores 5 for type 0 and 7 for type 1, then prints "Illegal value" at x. The remaining types
    // keep their old delays.
    for (int type = 0; type < xSymbolTypeCount; ++type) {
        token = AskTypeDelay(type, token, text.get());
        std::int32_t delay = 0;
        if (!TakeTypeDelay(token, text.get(), &delay)) break;
        // Only a value that TakeTypeDelay accepted is stored; a rejected token writes nothing.
        xMonitor.delays.symbolDelays[type] = delay;
        // The token after the last value belongs to whatever follows the command.
        if (type + 1 < xSymbolTypeCount) token = ReadToken(text.get());
    }
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdSaveDelay(const xCommandNode*, const char*)
{
    const auto name = NewTokenText();
    xWholeFile file;
    // The file name is read into name with the hint "com". If opening fails, nothing is written.
    if (!file.OpenPrompted(name.get(), "com")) return xCommandOutcome::Stay;
    WriteDelayFile(file.file());
    // The write counts as done only when Close returns 0; otherwise the error replaces the success
    // message.
    if (file.Close() != 0)
        PrintText("Error saving delays\n");
    else
        PrintFormatted("Delays saved on file %s\n", name.get());
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDefineAtDelay(const xCommandNode*, const char*)
{
    const auto reference = NewTokenText();
    xSymbolNode* owner = nullptr;
    std::int32_t symbol = 0;
    // Fills reference with the text typed, plus the owning node and the symbol number. Failure
    // ends the command before any value is asked for.
    if (!ReadSymbolReference(reference.get(), &owner, &symbol)) return xCommandOutcome::Stay;
    const auto text = NewTokenText();
    const xToken token = ReadPromptedToken("Delay value : ", "integer >= 0 : ", text.get());
    // "[" abandons the command without a message.
    if (token == xTokenLeftBracket) return xCommandOutcome::Stay;
    std::int32_t delay = kMissingDelay;
    if (!ScanDelay(token, text.get(), &delay)) {
        PrintText("Illegal input\n");
        return xCommandOutcome::Stay;
    }
    // A scanned value equal to kMissingDelay counts as no value, and nothing is appended.
    if (delay == kMissingDelay) return xCommandOutcome::Stay;
    // The entry is appended and then echoed straight away.
    PrintNewAtDelay(AppendAtDelay(reference.get(), owner, symbol, delay));
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRemoveDelay(const xCommandNode*, const char*)
{
    // With no at-delays there is nothing to remove, so the user is not asked for a reference.
    if (xMonitor.delays.atDelays == nullptr) {
        PrintText("No graphical delays defined\n");
        return xCommandOutcome::Stay;
    }
    const auto reference = NewTokenText();
    xSymbolNode* owner = nullptr;
    std::int32_t symbol = 0;
    if (!ReadSymbolReference(reference.get(), &owner, &symbol)) return xCommandOutcome::Stay;
    // RemoveAtDelays reports how many entries went. The count can be 0, which prints "0 delays
    // removed".
    const int removed = RemoveAtDelays(owner, symbol);
    if (removed == 1)
        PrintFormatted("\n%d delay removed\n", removed);
    else
        PrintFormatted("\n%d delays removed\n", removed);
    return xCommandOutcome::Stay;
}
