// Text written to a file that a command opened, where the file may be the console.
#pragma once

#include <cstdarg>
#include <cstdio>

// Writes to the file; the console ("stdout" at a file prompt) is reached only through the output sink, so
// that captures, the user interface and the interaction log see the text too.
void WriteFileText(std::FILE* file, const char* text);
void WriteFileFormatted(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteFileFormattedV(std::FILE* file, const char* format, va_list args);

// Closes a file opened by OpenPromptedFile, the console only flushed; 0 when everything written reached
// the file, else nonzero (a failed write is reported even when closing itself succeeds).
int CloseWrittenFile(std::FILE** file);
