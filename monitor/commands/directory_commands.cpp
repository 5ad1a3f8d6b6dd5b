// The "Cd" command: changes the simulator's working directory and shows it.
#include "monitor/commands/directory_commands.h"

#include "monitor/lookup/name_prompts.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"

#include <memory>

namespace {

void ShowWorkingDirectory()
{
    // GetWorkingDirectory fills directory and answers an error text on failure. FreeAndClear runs
    // on both paths.
    char* directory = nullptr;
    if (const char* error = GetWorkingDirectory(&directory))
        PrintFormatted("Could not show current working directory : %s\n", error);
    else
        PrintFormatted("Current working directory : %s\n", directory);
    FreeAndClear(directory);
}

}  // namespace

xCommandOutcome CmdCd(const xCommandNode*, const char*)
{
    const auto name = std::make_unique<char[]>(kTokenTextSize);
    int keep = 0;
    if (!ReadDirectoryName("Working directory : ", name.get(), &keep)) return xCommandOutcome::Stay;
    // A nonzero keep skips SetWorkingDirectory, but the directory is still shown below. A failed
    // change likewise falls through to show the directory that is still in effect.
    if (!keep) {
        if (const char* error = SetWorkingDirectory(name.get()))
            PrintFormatted("Could not set current working directory : %s\n", error);
    }
    ShowWorkingDirectory();
    return xCommandOutcome::Stay;
}
