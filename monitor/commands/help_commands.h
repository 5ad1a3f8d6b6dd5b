// The "Help" and "News" commands: the command list and the sections of the help file.
#pragma once

#include "monitor/commands/command_handler.h"
#include "monitor/commands/help_links.h"

#include <cstddef>
#include <string>

// The help file's name and the section that "News" shows.
constexpr const char* kHelpFileName = "help_vkr.hlp";
constexpr int kNewsSection = 998;
// A help file is a page of text; anything larger is refused rather than read into memory.
constexpr std::size_t kMaxHelpFileSize = 16 * 1024 * 1024;

// The help file's text, found through the installation directory, "ZYTVKRHELP", "ZYTDIR" or, when neither
// variable is set or the file it names is missing, beside the program. Answers 0 after printing why when
// there is none (not found, unreadable, empty, too large or binary).
int LoadHelpFile(std::string& text);

// The command list: the file's first line, its text lines after empty lines, and of every other line
// the words that name a registered command, in columns of 27 characters.
void PrintCommandList(const std::string& text);

// The section headed "#<code>": the rest of its first line and its lines up to the next "#" line.
// Prints "Sorry, no help is available about this\n" when there is none, or the error of a "#" line
// without a number.
void PrintHelpSection(const std::string& text, int code);

// "Help" [command] and "News".
xCommandOutcome CmdHelp(const xCommandNode* command, const char* word);
xCommandOutcome CmdNews(const xCommandNode* command, const char* word);
