// The text of a machine address in value texts: one form for every pointer, null included, that reads back.
#pragma once

#include "runtime/host/text_buffer.h"

// "0x" and lowercase hexadecimal digits; null is "0x0".
constexpr unsigned kPointerTextLimit = 20;

// Appends the address text; answers 0, or 1 when the buffer cannot grow.
int AppendPointerText(xTextBuffer buffer, const void* pointer);
// Reads an address text at the start of text: 1 and the pointer, with *end after its last digit when end
// is given; 0 when text does not start with one.
int ScanPointerText(const char* text, void** pointer, const char** end = nullptr);
