// Splitting and joining of program paths: how the bus client names its program to the broker.
#pragma once

#include <cstdint>

#include "toolbus/support/string_vector.h"

// Both '\\' and '/' separate directories when a path is read; joined paths are written
// with this host's separator.
constexpr char kDirectorySeparator = '/';

struct xParsedPath {
    char* drive;                 // without the colon, or null
    char* fileName;              // or null
    xStringVector* directories;  // outermost first
    std::int32_t relative;       // 1 unless the part after the drive began with a separator
};

// Null for a null, empty or blank text.
xParsedPath* ParsePath(const char* path);
void SetPathFileName(xParsedPath* path, const char* name);
void FreeParsedPath(xParsedPath* path);
// The drive and directories, each directory followed by a separator; an area owned
// by the function, valid until its next call.
const char* FormatPathDirectory(const xParsedPath* path);
// A new text (free with FreeBlock) holding the directory part of the path, "" for none.
char* GetDirectoryPart(const char* path);
// directory, a separator unless it already ends with one, and file; an area owned by
// the function, valid until its next call.
const char* JoinDirectoryAndFile(const char* directory, const char* file);
// A new text (free with FreeBlock) with the current directory, or null with the
// system's error text in *error when one is asked for.
char* GetCurrentDirectoryText(const char** error);
