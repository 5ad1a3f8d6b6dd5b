// Prompts for names, file and directory names, instance and entry numbers, and the files they open.
#pragma once

#include "monitor/lookup/name_lookup.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Reads a symbol name with a prompt when the line holds none. "?" (or an empty answer where no default
// is allowed) lists the candidates and asks again; "-", "}" or an empty answer take the default where
// one is allowed (defaulted := 1, null answered); "-" elsewhere prints "Default name not allowed\n".
// Null also when nothing was found (the failure is printed).
xSymbolNode* ReadSymbolName(const char* prompt, xLookupMask mask, xSymbolNode* scope, int* defaulted,
                            int defaultAllowed, xSymbolNode* context);

// How a typed number reads: decimal digits at the start of the text, as many as there are.
enum class xNumberScan {
    NotANumber,  // the text does not begin with a digit
    Number,
    TooLarge,  // more than a 32-bit integer holds
};
xNumberScan ScanDecimalPrefix(const char* text, std::int32_t* value);

// A file name after the prompt "File name : " (the hint answers "?"). "[" abandons (0). A quoted name
// loses its quotes; any other name is the white-space-delimited word at the read position, which is left
// for the caller to pass over, so that names with drive colons and backslashes stay whole. name holds
// kTokenTextSize characters. 0 when no name was given.
int ReadFileName(const char* hint, char* name);

// As ReadFileName with the prompt "Directory name : ", except that "-" asks for the default directory
// (useDefault := 1) and the word read is consumed.
int ReadDirectoryName(const char* hint, char* name, int* useDefault);

// ReadFileName with the hint of a file to read (" Name of existing file (*.%s) : ") or to write
// (" Legal filename (*.%s) : ").
int ReadPromptedFileName(int forReading, char* name, const char* extension);

// Reads a file name and opens the file for reading ("r") or writing ("w"); the extension is shown in
// the hint, never added. For writing, "stdout" is the console. Prints "File %s not found\n" or
// "File %s could not be created\n" and answers 0 when the file cannot be opened.
int OpenPromptedFile(std::FILE** file, int forReading, char* name, const char* extension);

// Closes a file opened by OpenPromptedFile and clears the variable; the console stays open and is only
// flushed. Answers what closing answers (0 on success).
int ClosePromptedFile(std::FILE** file);

// Owner of a prompted file for the length of one command.
struct xPromptedFileCloser {
    void operator()(std::FILE* file) const { ClosePromptedFile(&file); }
};
using xPromptedFile = std::unique_ptr<std::FILE, xPromptedFileCloser>;

// An instance number after the prompt: 1 with the number, or 1 with useDefault set for "-" or an empty
// answer; 0 after "Entry number may not be less than 1\n" or "Illegal input for instance number\n".
int ReadInstanceNumber(const char* prompt, std::int32_t* number, int* useDefault);

// An entry number from 1 to highest; with highest 1 and nothing more on the line, 1 without asking.
// 0 after "Entry number may not be less than 1\n", "Entry number too large\n" or "Illegal input for
// entry number\n".
int ReadEntryNumber(const char* prompt, std::int32_t* number, std::int32_t highest);
