// "Show-Next-Symbol" and "Show-Previous-Symbol": where the simulation stands, in the editor or as text.
#include "monitor/commands/symbol_reference_commands.h"

#include "monitor/control/symbol_hooks.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"

#include <cstring>

namespace {

// A reference shorter than two characters is the hooks' mark for "none".
bool IsNoReference(const char* reference) { return reference == nullptr || std::strlen(reference) < 2; }

int ShowInEditor(const char* reference)
{
    if (IsNoReference(reference)) return 0;
    SymbolHookLinks.ShowReference(reference);
    return 1;
}

// An empty or one-character reference is no reference, on the bus as stand-alone.
void ShowSymbol(const char* reference, int (*showInEditor)(), const char* nothingShown)
{
    if (IsNoReference(reference)) {
        PrintText("No symbol reference\n");
        return;
    }
    if (!xHooks.IsBusConnected()) {
        PrintFormatted("%s\n", reference);
        return;
    }
    if (!showInEditor()) PrintText(nothingShown);
}

}  // namespace

int ShowNextSymbolInEditor() { return ShowInEditor(SymbolReferenceText(RunPosition.CurrentSymbolRef)); }
int ShowPreviousSymbolInEditor() { return ShowInEditor(SymbolReferenceText(RunPosition.PreviousSymbolRef)); }

xCommandOutcome CmdShowNextSymbol(const xCommandNode*, const char*)
{
    ShowSymbol(SymbolReferenceText(RunPosition.CurrentSymbolRef), ShowNextSymbolInEditor, "No next symbol\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdShowPreviousSymbol(const xCommandNode*, const char*)
{
    ShowSymbol(SymbolReferenceText(RunPosition.PreviousSymbolRef), ShowPreviousSymbolInEditor, "No previous symbol\n");
    return xCommandOutcome::Stay;
}
