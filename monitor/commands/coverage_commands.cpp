// The coverage commands: the table into a file, its clearing, and the coverage viewer's file.
#include "monitor/commands/coverage_commands.h"

#include "monitor/lookup/file_text.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/whole_file.h"
#include "monitor/trace/coverage.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The longest file name the viewer's file may have.
constexpr std::size_t kLongestViewerFileName = 259;

void PrintCoverageFigure()
{
    long covered = 0;
    long countable = 0;
    CountCoveredSymbols(&SymbolTableRoot.head, &covered, &countable);
    // A tree without countable symbols has nothing uncovered.
    const double figure = countable > 0 ? static_cast<double>(covered) * 100.0 / static_cast<double>(countable) : 0.0;
    PrintFormatted("\nSymbol coverage : %6.2f\n", figure);
}

// Writes the table to the viewer's file; false (after the message) when the file could not be made.
bool WriteViewerFile(const std::string& name)
{
    std::FILE* file = name.size() <= kLongestViewerFileName ? std::fopen(name.c_str(), "w") : nullptr;
    if (file == nullptr) {
        PrintFormatted("File %s could not be created\n", name.c_str());
        return false;
    }
    WriteCoverageTable(file);
    // A table that did not reach the disk is not shown.
    if (CloseWrittenFile(&file) == 0) return true;
    PrintText("Error closing Test coverage file\n");
    return false;
}

// The viewer's file: "zytsim%d.cov" with the global node number, in the directory "TEMP" names when it is
// set, else in the working directory.
std::string CoverageViewerFileName()
{
    const std::string file = "zytsim" + std::to_string(GetGlobalNodeNumber()) + ".cov";
    const char* temp = std::getenv("TEMP");
    return temp != nullptr ? std::string(temp) + "/" + file : file;
}

}  // namespace

xCommandOutcome CmdPrintCoverage(const xCommandNode*, const char*)
{
    const auto name = std::make_unique<char[]>(kTokenTextSize);
    xWholeFile file;
    if (!file.OpenPrompted(name.get(), "cov")) return xCommandOutcome::Stay;
    WriteCoverageTable(file.file());
    if (file.Close() != 0)
        PrintText("Error closing Test coverage file\n");
    else
        PrintFormatted("Test coverage table printed on file %s\n", name.get());
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdClearCoverage(const xCommandNode*, const char*)
{
    CmdClearCoverageTable(&SymbolTableRoot.head);
    PrintText("Coverage table cleared\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdShowCoverageViewer(const xCommandNode*, const char*)
{
    PrintCoverageFigure();
    const std::string name = CoverageViewerFileName();
    if (!WriteViewerFile(name)) return xCommandOutcome::Stay;
    // The file stays for the viewer to read.
    if (CoverageLinks.showCoverageInViewer(name.c_str()) == 0) PrintText("\nUnable to start coverage viewer.\n");
    return xCommandOutcome::Stay;
}
