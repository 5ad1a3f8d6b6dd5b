// The output sink: every text the simulator shows, routed to a capture, the user interface, the console and the interaction log.
#pragma once

#include "runtime/host/text_buffer.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kCaptureSize = 5000;  // an answer to a tool holds at most 4999 characters

// While a state file is replayed the sink shows nothing; the listener, when set, receives that text instead.
using xSilencedTextListener = void (*)(const char* text, std::size_t length);
void SetSilencedTextListener(xSilencedTextListener listener);

// Routes one text: nothing while a state file is replayed; into the capture while a tool's
// request is answered; else to the user interface or the console (not while a state file
// is saved; only the prompt "\nCommand : " while the interaction log is "xNoEcho.log"),
// and a copy into the interaction log when it is on.
void PrintText(const char* text);
// PrintText for a text whose length is known: text[length] is its terminating NUL and no NUL comes before.
void PrintTextOfLength(const char* text, std::size_t length);

// How many texts were handed to the user interface so far. Showing one may run commands (the interface
// handles other messages while it waits for its answer): what was worked out before it may not hold after.
std::uint32_t TextsShownInUserInterface();

// Writes text of a known length to a stream of the program's own (the console, a log file): a trace or log
// line costs a copy into the stream's buffer instead of the library's layers of calls.
void WriteToStream(std::FILE* stream, const char* text, std::size_t length);

// Formats as the standard formatted print does and prints the whole text through PrintText.
void PrintFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintFormattedV(const char* format, va_list args);

// Appends the whole formatted text to the buffer and terminates it; 0 on success, 1 when
// the buffer cannot hold it or the format fails (the buffer then keeps its old text).
int AppendFormattedText(xTextBuffer buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int AppendFormattedTextV(xTextBuffer buffer, const char* format, va_list args);

// The console is one buffered stream: small pieces are not flushed one by one. It is
// flushed before every read of input and every wait, whenever the simulation resumes, and on
// every exit path; on a terminal also at every line end.
void FlushConsole();
// Sends console text to another stream (tests); null goes back to standard output.
void SetConsoleStream(std::FILE* stream);

// Copies a command line read from the keyboard or the tool bus into the interaction log, when it is on.
void CopyLineToInteractionLog(const char* line);
// Ends a line that the console or the interaction log was left in (a prompt), for a program that ends there.
void EndOpenConsoleLine();

// The capture collects the answer to a tool's request, starting with the status "0 ".
void StartCapture();
bool IsCapturing();
const char* CapturedText();  // terminated; valid until the next capture starts
void EndCapture();

// Ends any capture and puts the console back on standard output.
void ResetOutputSink();
