// The directory conversion of diagram references between the directory they name and the one the tools show.
#include "toolbus/tools/reference_conversion.h"

#include <cstdlib>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "toolbus/link/tool_link_state.h"

namespace {

char* CopyText(std::string_view text)
{
    // One extra zeroed byte terminates the copy without writing it.
    auto* copy = static_cast<char*>(AllocZeroed(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

void ReplacePair(std::string_view from, std::string_view to)
{
    // Both texts are freed before the new copies are made. Both pointers are always set or cleared
    // together, so a null conversionFrom means there is no pair.
    FreeAndClear(ToolLinks.conversionFrom);
    FreeAndClear(ToolLinks.conversionTo);
    ToolLinks.conversionFrom = CopyText(from);
    ToolLinks.conversionTo = CopyText(to);
}

void RemovePair()
{
    FreeAndClear(ToolLinks.conversionFrom);
    FreeAndClear(ToolLinks.conversionTo);
}

}  // namespace

void ReadGrConversion()
{
    const char* from = std::getenv("ZYTGRCONVFROMDIR");
    const char* to = std::getenv("ZYTGRCONVTODIR");
    // An empty from-directory would match at position 0 of every reference and prefix it with the
    // to-directory. A to-directory may be empty.
    if (from != nullptr && from[0] != '\0' && to != nullptr) ReplacePair(from, to);
}

void SetGrConversion(int set, std::string from, std::string to)
{
    if (set) {
        if (from.empty()) {
            RemovePair();
            PrintText("Removed conversion\n");
        } else {
            // An empty to-directory is accepted; conversion then simply deletes the from-directory
            // from references.
            ReplacePair(from, to);
        }
    }
    if (ToolLinks.conversionFrom == nullptr)
        PrintText("No conversion\n");
    else
        PrintFormatted("\"%s\" = \"%s\"\n", ToolLinks.conversionFrom, ToolLinks.conversionTo);
}

std::string ConvertReferencePath(int direction, std::string_view text)
{
    // Only conversionFrom is checked, since ReplacePair and RemovePair set and clear the two
    // together.
    if (ToolLinks.conversionFrom == nullptr) return std::string(text);
    const std::string_view find = direction == 0 ? ToolLinks.conversionFrom : ToolLinks.conversionTo;
    const std::string_view replace = direction == 0 ? ToolLinks.conversionTo : ToolLinks.conversionFrom;
    // Only the first match is replaced, wherever it is in the text. With the pair /a and /b,
    // direction 0 turns "/x/a/y" into "/x/b/y", and direction 1 turns "/b/c" into "/a/c".
    const std::size_t at = text.find(find);
    if (at == std::string_view::npos) return std::string(text);
    std::string converted(text.substr(0, at));
    converted.append(replace);
    converted.append(text.substr(at + find.size()));
    return converted;
}
