// Splitting and joining of program paths.
#include "toolbus/support/program_path.h"

#include <cstring>
#include <string>

#include "runtime/host/host.h"
#include "toolbus/support/bus_memory.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char* CopyOf(const char* text, std::size_t length)
{
    auto* copy = static_cast<char*>(AllocOrExit(static_cast<std::uint32_t>(length + 1)));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* CopyOf(const char* text) { return CopyOf(text, std::strlen(text)); }

xParsedPath* NewParsedPath()
{
    auto* path = static_cast<xParsedPath*>(AllocOrExit(sizeof(xParsedPath)));
    path->drive = nullptr;
    path->fileName = nullptr;
    path->directories = NewStringVector();
    // A path counts as relative until ParsePath finds a separator right after the drive.
    path->relative = 1;
    return path;
}

// Appends every part that ends at a separator; runs of separators count as one.
// Answers the start of the last part.
const char* SplitDirectories(const char* rest, xStringVector* directories)
{
    // For "a//b/c" this appends "a" and "b", skips the empty part between the two slashes, and
    // answers "c".
    const char* part = rest;
    for (const char* p = rest; *p != '\0'; ++p) {
        if (!IsSeparator(*p)) continue;
        if (p > part) AppendPartToStringVector(directories, part, static_cast<std::uint32_t>(p - part));
        part = p + 1;
    }
    return part;
}

}  // namespace

xParsedPath* ParsePath(const char* text)
{
    if (text == nullptr) return nullptr;
    while (IsBlank(*text))
        ++text;
    // A text made only of blanks gives no path, the same as a null text.
    if (*text == '\0') return nullptr;

    xParsedPath* path = NewParsedPath();
    const char* rest = text;
    // The first colon anywhere in the text ends the drive. For "c:/x/y.exe" the drive is "c" and
    // the rest is "/x/y.exe", while "dir/a:b" gives the drive "dir/a".
    if (const char* colon = std::strchr(text, ':')) {
        path->drive = CopyOf(text, static_cast<std::size_t>(colon - text));
        rest = colon + 1;
    }
    if (IsSeparator(*rest)) {
        path->relative = 0;
        while (IsSeparator(*rest))
            ++rest;
    }
    const char* last = SplitDirectories(rest, path->directories);
    // A path that ends in a separator has no file name: for "x/y/" the directories are x and y,
    // and fileName stays null.
    if (*last != '\0') path->fileName = CopyOf(last);
    return path;
}

void SetPathFileName(xParsedPath* path, const char* name)
{
    if (path == nullptr) return;
    if (path->fileName != nullptr) FreeBlock(path->fileName);
    path->fileName = name != nullptr ? CopyOf(name) : nullptr;
}

void FreeParsedPath(xParsedPath* path)
{
    if (path == nullptr) return;
    if (path->drive != nullptr) FreeBlock(path->drive);
    if (path->fileName != nullptr) FreeBlock(path->fileName);
    FreeStringVector(path->directories);
    FreeBlock(path);
}

const char* FormatPathDirectory(const xParsedPath* path)
{
    // A single static string serves every call, so each call overwrites the text that the previous
    // call handed out.
    static std::string area;
    area.clear();
    if (path->drive != nullptr) {
        area += path->drive;
        area += ':';
        // The separator after the drive is written only for an absolute path. For example "c:/x/f"
        // gives "c:/x/" and "c:x/f" gives "c:x/".
        if (path->relative == 0) area += kDirectorySeparator;
    }
    for (std::int32_t i = 0; i < StringVectorCount(path->directories); ++i) {
        area += StringVectorItem(path->directories, i);
        area += kDirectorySeparator;
    }
    return area.c_str();
}

char* GetDirectoryPart(const char* text)
{
    if (text == nullptr) return CopyOf("");
    xParsedPath* path = ParsePath(text);
    // A blank text cannot be parsed, so it comes back copied unchanged instead of as "".
    if (path == nullptr) return CopyOf(text);
    char* part = CopyOf(FormatPathDirectory(path));
    FreeParsedPath(path);
    return part;
}

const char* JoinDirectoryAndFile(const char* directory, const char* file)
{
    static std::string area;
    area = directory;
    // A trailing '\\' or '/' is kept as it is. For example ("bin", "tool") gives "bin/tool", and
    // an empty directory gives "/tool".
    if (area.empty() || !IsSeparator(area.back())) area += kDirectorySeparator;
    area += file;
    return area.c_str();
}

char* GetCurrentDirectoryText(const char** error)
{
    char* directory = nullptr;
    // GetWorkingDirectory answers null on success. The directory it hands back is freed on both
    // paths, and the caller gets a copy made with AllocOrExit.
    const char* failure = GetWorkingDirectory(&directory);
    if (failure == nullptr) {
        char* text = CopyOf(directory);
        FreeAndClear(directory);
        return text;
    }
    FreeAndClear(directory);
    if (error != nullptr) *error = failure;
    return nullptr;
}
