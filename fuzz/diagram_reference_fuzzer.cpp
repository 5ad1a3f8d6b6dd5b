// Fuzz target: the diagram-reference parser, and the search for the symbol a parsed reference names in the
// started program's tree. Oracle: a parsed path ends inside its field, and a symbol found has a reference
// that parses to the symbol number and line searched for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "monitor/lookup/diagram_reference.h"
#include "runtime/kernel/symbols.h"

namespace {

[[noreturn]] void Wrong(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
    std::abort();
}

}  // namespace

// The tree is only read: it is built once.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    EnterEmptyScratchDirectory();
    StartWholeProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CountTextsOfNextInput();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedReference parsed{};
    if (ParseSymbolReference(text.c_str(), &parsed) != 1) return 0;
    if (std::memchr(parsed.path, '\0', sizeof parsed.path) == nullptr) Wrong("path not ended", text);
    xSymbolNode* unit = nullptr;
    std::int32_t symbol = 0;
    if (FindSymbolByReference(&SymbolTableRoot.head, parsed.path, parsed.symbol, parsed.line, &unit, &symbol) != 1)
        return 0;
    const std::string found = UnitSymbolReference(unit, symbol);
    ParsedReference again{};
    if (ParseSymbolReference(found.c_str(), &again) != 1) Wrong("the found symbol's reference does not parse", found);
    if (again.symbol != parsed.symbol || (parsed.line != 0 && again.line != parsed.line))
        Wrong("the found symbol is another", text + "\" found \"" + found);
    return 0;
}
