// Text written to a file that a command opened, where the file may be the console.
#include "monitor/lookup/file_text.h"

#include "monitor/lookup/name_prompts.h"
#include "runtime/host/output_sink.h"

#include <cstdarg>

void WriteFileText(std::FILE* file, const char* text)
{
    // Only the stdout stream itself goes through the output sink; any other stream, stderr
    // included, is written directly.
    if (file == stdout)
        PrintText(text);
    else
        std::fputs(text, file);
}

void WriteFileFormatted(std::FILE* file, const char* format, ...)
{
    va_list args;
    // The arguments are handed to the va_list form, and va_end follows on every path.
    va_start(args, format);
    WriteFileFormattedV(file, format, args);
    va_end(args);
}

void WriteFileFormattedV(std::FILE* file, const char* format, va_list args)
{
    if (file == stdout)
        PrintFormattedV(format, args);
    else
        std::vfprintf(file, format, args);
}

int CloseWrittenFile(std::FILE** file)
{
    // The error flag is read before closing, since a closed stream can no longer be asked.
    const bool writeFailed = *file != nullptr && *file != stdout && std::ferror(*file) != 0;
    const int closed = ClosePromptedFile(file);
    // A write error answers 1 whatever closing returned.
    return writeFailed ? 1 : closed;
}
