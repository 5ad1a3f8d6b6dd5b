// Component selection: the path of indexes, components and dereferences that Examine-Variable and Assign-Value follow into a structured value, and the new value read for a place.
#include "monitor/lookup/component_selection.h"

#include "monitor/lookup/prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/name_match.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/general_array.h"
#include "runtime/values/value_ops.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The elements of a communication buffer follow its 32-bit header word.
constexpr std::ptrdiff_t kComBufElementOffset = sizeof(std::int32_t);
// A display name is held like a token's text; longer paths are cut there.
constexpr std::size_t kMaxDisplayName = kTokenTextSize - 1;
// "->" on a reference is left in the input for the component behind it; data that refers to itself
// would let it go round for ever, so a path takes at most this many steps.
constexpr int kMaxPathSteps = kMaxReadNesting;

// A zero-filled value area of one sort; its dynamic parts are freed with it unless they were handed on.
class ValueArea {
public:
    // A sort of size 0 or less still gets one byte, so data() always points into owned storage;
    // the zero fill gives FreeValue an empty value when nothing was read.
    explicit ValueArea(const xSortDescriptor* sort)
        : sort_(sort), bytes_(static_cast<std::size_t>(sort->size > 0 ? sort->size : 1), 0)
    {}
    // Frees the dynamic parts of the read value unless Release handed them to a variable.
    ~ValueArea()
    {
        if (sort_ != nullptr) FreeValue(data(), sort_);
    }
    ValueArea(const ValueArea&) = delete;
    ValueArea& operator=(const ValueArea&) = delete;
    void* data() { return bytes_.data(); }
    // The bytes now belong to a variable.
    void Release() { sort_ = nullptr; }

private:
    const xSortDescriptor* sort_;
    std::vector<unsigned char> bytes_;
};

// Renders a value in the value notation, for the index pieces of the display name and for range
// listings.
std::string ValueText(void* value, const xSortDescriptor* sort)
{
    xOwnedTextBuffer buffer(64);
    WriteValue(buffer, value, sort);
    std::string text = TextBufferText(buffer);
    return text;
}

const char* NameOf(const xSortDescriptor* sort) { return sort->name != nullptr ? sort->name : ""; }

// The name is cut at kMaxDisplayName: with the name two characters short of it, appending "(12)"
// keeps only "(1".
void AppendToName(std::string& name, const std::string& piece)
{
    name += piece;
    if (name.size() > kMaxDisplayName) name.resize(kMaxDisplayName);
}

// Replaces the value at target by the one read into area: the old dynamic parts are freed, the new ones
// belong to target from now on.
void TakeOverValue(void* target, ValueArea& area, const xSortDescriptor* sort)
{
    // The order matters: the old parts are freed first, then the bytes are copied, then Release
    // stops the area's destructor from freeing what target now holds.
    FreeValue(target, sort);
    std::memcpy(target, area.data(), static_cast<std::size_t>(sort->size));
    area.Release();
}

// Reads a token, asking with the prompt when the line has none left.
xToken ReadTokenAskingAtLineEnd(const char* prompt, char* text)
{
    // While CommandLine.textInput.on is set, an end of line is returned as it is, without a
    // prompt.
    xToken token = ReadToken(text);
    if (token == xTokenEndOfLine && !CommandLine.textInput.on) {
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    return token;
}

bool IsChoiceLike(xSortKind kind) { return kind == xChoice || kind == xUnion || kind == xUnionC; }

// A name directly followed by ":" begins a choice value ("a : 3"), not a component path.
bool IsFollowedByColon()
{
    // Peeks at the raw command line after the cursor without consuming it; a ":" directly followed
    // by ")" does not count.
    const char* p = CommandLine.cursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    return p[0] == ':' && p[1] != ')';
}

// The tokens that begin a whole value (or end the command) rather than another selection.
bool EndsPath(xToken token, const xSortDescriptor* base)
{
    // A null token ends the path only for a communication buffer; a name ends it only for a
    // choice, union or C union followed by ":", as in "a : 3". These tokens are put back for the
    // value reader.
    switch (token) {
    case xTokenEndOfLine:
    case xTokenEndOfInput:
    case xTokenSemicolon:
    case xTokenStructOpen:
    case xTokenArrayOpen:
    case xTokenLeftBracket:
    case xTokenLeftBrace:
        return true;
    case xTokenNull:
        return base->kind == xComBuf;
    case xTokenName:
        return IsChoiceLike(base->kind) && IsFollowedByColon();
    default:
        return false;
    }
}

void PrintUnallocatedBuffer()
{
    PrintText("Not allowed to assign or examine component in \n");
    PrintText("a not allocated communication buffer variable. \n");
}

// ---- one step of the path ----

// Where a path stands: the value reached, its sort and the name that shows the way there.
struct xSelection {
    const xSortDescriptor* sort;
    void* value;
    std::string name;
    // Present flags of optional struct components passed on the way: set once the value is assigned.
    std::vector<std::int32_t*> presentFlags;
};

enum class xStepResult {
    Next,     // the selection moved on
    Finish,   // nothing more is selected: show or assign what is reached
    Done,     // the step finished the command itself (a range)
    Refused,  // a message was printed; nothing changes
};

// The index sort and the index value that maps to position 0.
struct xIndexSort {
    const xSortDescriptor* sort;
    long long lowest;
};

// Strings use Integer with lowest 0, so the position is the typed number, which
// SelectStringElement treats as 1-based. General arrays use their own index sort with lowest 0;
// Array, Carray and communication buffers subtract their lowIndex. A null index sort ends the
// path.
xIndexSort IndexSortOf(const xSortDescriptor* base)
{
    switch (base->kind) {
    case xString:
    case xLString:
        return {&xIntegerDescriptor, 0};
    case xGeneralArray:
        return {DescriptorAs<xGeneralArrayDescriptor>(base)->indexSort, 0};
    default:
        return {DescriptorAs<xArrayDescriptor>(base)->indexSort, DescriptorAs<xArrayDescriptor>(base)->lowIndex};
    }
}

// The index is read as an integer of the index sort's size: with lowIndex 1, a typed 3 gives
// position 2.
long long IndexPosition(void* index, const xIndexSort& indexSort)
{
    return static_cast<long long>(GetTagValue(indexSort.sort->size, index)) - indexSort.lowest;
}

// The element of an Array, Carray or communication buffer, or a range of them after ":".
xStepResult SelectArrayElement(xSelectMode mode, xSelection& s, const xArrayDescriptor* array, void* index,
                               long long position, char* text)
{
    // Position must lie in 0 to count minus 1.
    if (position < 0 || position >= array->count) {
        PrintText("Array index out of range\n");
        return xStepResult::Refused;
    }
    unsigned char* elements = static_cast<unsigned char*>(s.value);
    // A communication buffer holds a pointer to its block; a null pointer means it was never
    // allocated.
    if (array->head.kind == xComBuf) {
        elements = *static_cast<unsigned char**>(s.value);
        if (elements != nullptr) elements += kComBufElementOffset;
    }
    // ":" starts a range and ")" closes the index; any other token goes back for the next step.
    // The token is read before the allocation test, so a ")" is taken even when the step is
    // refused.
    const xToken token = ReadToken(text);
    if (token != xTokenColon && token != xTokenRightParen) UnreadToken(token, text);
    if (elements == nullptr) {
        PrintUnallocatedBuffer();
        return xStepResult::Refused;
    }
    if (token == xTokenColon) {
        // A range finishes the command: ExamineArrayRange reads the upper index and shows, or
        // assigns, the elements.
        ExamineArrayRange(mode, s.name, elements, array, index, static_cast<int>(position));
        return xStepResult::Done;
    }
    s.sort = array->elementSort;
    // With position 2 and 4-byte elements, the element lies 8 bytes past the start.
    s.value = elements + position * array->elementSort->size;
    return xStepResult::Next;
}

xStepResult SelectStringElement(xSelection& s, const xSortDescriptor* base, long long number)
{
    // String indexes start at 1.
    if (number < 1) {
        PrintText("String index must be >= 1\n");
        return xStepResult::Refused;
    }
    // An LString index must stay within both its current length and maxLength: number 3 with
    // 1-byte elements lies at elementOffset plus 2.
    if (base->kind == xLString) {
        const auto* sort = DescriptorAs<xLStringDescriptor>(base);
        const long long length = static_cast<xLStringValue*>(s.value)->length;
        if (number > length || number > sort->maxLength) {
            PrintText("String index too large\n");
            return xStepResult::Refused;
        }
        s.sort = sort->elementSort;
        s.value = ByteAt(s.value, sort->elementOffset + (number - 1) * sort->elementSort->size);
        return xStepResult::Next;
    }
    // Other strings are linked lists: number minus 1 links are followed, and running off the end
    // means the index is too large.
    const auto* sort = DescriptorAs<xListSortDescriptor>(base);
    xListNode* node = static_cast<xListValue*>(s.value)->first;
    for (long long i = 1; i < number && node != nullptr; ++i)
        node = node->next;
    if (node == nullptr) {
        PrintText("String index too large\n");
        return xStepResult::Refused;
    }
    s.sort = sort->elementSort;
    s.value = ByteAt(node, sort->elementOffset);
    return xStepResult::Next;
}

xStepResult SelectGeneralArrayEntry(xSelectMode mode, xSelection& s, const xSortDescriptor* base, void* index)
{
    const auto* sort = DescriptorAs<xGeneralArrayDescriptor>(base);
    if (!IsGeneralArrayIndexSort(sort->indexSort)) {
        PrintText("Components to general arrays can only be handled for index types\n");
        PrintText("Integer, Character, Charstring, PId, and syntypes of these types.\n");
        return xStepResult::Refused;
    }
    const xSortNode* indexNode = sort->indexSort->sortNode;
    // The index syntype's range test applies only when the index sort has a node with a test.
    if (indexNode != nullptr && indexNode->rangeTest != nullptr && !indexNode->rangeTest(index)) {
        PrintText("Array index out of range\n");
        return xStepResult::Refused;
    }
    // Examining an absent index shows the default and adds nothing; assigning adds the entry.
    s.value = mode == xSelectMode::Assign ? ModifyGeneralArray(s.value, index, s.sort)
                                          : LookupGeneralArray(s.value, index, s.sort);
    // s.sort is still the general array's own sort when passed to the lookup above, so it moves to
    // the component sort only afterward.
    s.sort = sort->componentSort;
    return xStepResult::Next;
}

xStepResult SelectIndexed(xSelectMode mode, xSelection& s, const xSortDescriptor* base, xToken token, char* text)
{
    const xIndexSort indexSort = IndexSortOf(base);
    if (indexSort.sort == nullptr) return xStepResult::Finish;
    // "(" or "," introduces the index, and a prompt follows when the line ends there; any other
    // token already begins the index and is put back.
    if (token == xTokenLeftParen || token == xTokenComma) {
        const std::string prompt = "Index (" + std::string(NameOf(indexSort.sort)) + ") : ";
        token = ReadTokenAskingAtLineEnd(prompt.c_str(), text);
    }
    UnreadToken(token, text);
    // The area frees any dynamic parts of the index (a Charstring index, say) when the step
    // returns.
    ValueArea index(indexSort.sort);
    // An index that cannot be read leaves the selection where it is; the reader said why.
    if (!ReadValue(index.data(), indexSort.sort)) return xStepResult::Finish;
    const long long position = IndexPosition(index.data(), indexSort);
    const std::string piece = "(" + ValueText(index.data(), indexSort.sort) + ")";
    xStepResult result = xStepResult::Next;
    switch (base->kind) {
    case xArray:
    case xCarray:
    case xComBuf:
        result = SelectArrayElement(mode, s, DescriptorAs<xArrayDescriptor>(base), index.data(), position, text);
        break;
    case xString:
    case xLString: {
        // For strings and general arrays only a ")" after the index is taken; ranges exist for
        // Array, Carray and communication buffers only.
        const xToken close = ReadToken(text);
        if (close != xTokenRightParen) UnreadToken(close, text);
        result = SelectStringElement(s, base, position);
        break;
    }
    default: {
        const xToken close = ReadToken(text);
        if (close != xTokenRightParen) UnreadToken(close, text);
        result = SelectGeneralArrayEntry(mode, s, base, index.data());
        break;
    }
    }
    // The display name grows only when the selection actually moved.
    if (result == xStepResult::Next) AppendToName(s.name, piece);
    return result;
}

// ---- struct, choice and union components ----

struct xComponentRef {
    const char* name;
    const xSortDescriptor* sort;
    // Byte offset of the component within its parent; 0 for a bit field and for C union
    // alternatives.
    std::ptrdiff_t offset;
    int position;  // -1: the Present component of a choice, the tag of a union
    // Offset of the component's present flag; 0 means it has none.
    std::int32_t presentOffset;
    bool bitField;
};

// A struct gives one entry per component, with its present flag from the component options. A C
// union gives its alternatives, all at offset 0. A choice or union gives "Present" (position -1)
// first when it has a tag sort, then its alternatives, all at the shared alternativeOffset.
std::vector<xComponentRef> ComponentsOf(const xSortDescriptor* base)
{
    std::vector<xComponentRef> components;
    if (base->kind == xStruct) {
        const auto* sort = DescriptorAs<xStructDescriptor>(base);
        for (int i = 0; i < sort->count; ++i) {
            const xStructComponent& c = sort->components[i];
            const xComponentOptions* options = ComponentOptions(c);
            components.push_back({c.name, c.sort, IsBitField(c) ? 0 : c.offset, i,
                                  options != nullptr ? options->presentOffset : 0, IsBitField(c)});
        }
    } else if (base->kind == xUnionC) {
        const auto* sort = DescriptorAs<xUnionCDescriptor>(base);
        for (int i = 0; i < sort->count; ++i)
            components.push_back({sort->alternatives[i].name, sort->alternatives[i].sort, 0, i, 0, false});
    } else {
        const auto* sort = DescriptorAs<xChoiceDescriptor>(base);
        if (sort->tagSort != nullptr) components.push_back({"Present", sort->tagSort, 0, -1, 0, false});
        for (int i = 0; i < sort->count; ++i)
            components.push_back(
                {sort->alternatives[i].name, sort->alternatives[i].sort, sort->alternativeOffset, i, 0, false});
    }
    return components;
}

enum class xComponentAnswer {
    Found,
    Defaulted,
    Failed,
};

// A full match wins at once, even after abbreviations; otherwise exactly one abbreviation is
// needed. "value" typed against "value" and "values" is found; "val" against both is ambiguous.
xComponentAnswer MatchComponent(const char* typed, const std::vector<xComponentRef>& components, std::size_t* found)
{
    int matches = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const xNameMatch match = MatchName(typed, components[i].name);
        if (match == xNameMatch::Full) {
            *found = i;
            return xComponentAnswer::Found;
        }
        if (match == xNameMatch::Abbreviation && matches++ == 0) *found = i;
    }
    if (matches == 1) return xComponentAnswer::Found;
    PrintFormatted(matches == 0 ? "Name was not found: %s\n" : "Name was ambiguous: %s\n", typed);
    return xComponentAnswer::Failed;
}

// The component name after "Component : "; "?" lists the names. A default ("-" or an empty answer) is
// allowed only when no "!" or "->" was typed.
xComponentAnswer ReadComponentName(const std::vector<xComponentRef>& components, bool defaultAllowed,
                                   std::size_t* found, char* text)
{
    xToken token = ReadTokenAskingAtLineEnd("Component : ", text);
    for (;;) {
        // A default ends the command with nothing shown or assigned, since SelectNamedComponent
        // answers Done.
        if (defaultAllowed && (token == xTokenMinus || token == xTokenEndOfLine)) return xComponentAnswer::Defaulted;
        if (token == xTokenMinus) {
            PrintText("Default name not allowed\n");
            return xComponentAnswer::Failed;
        }
        if (token != xTokenQuestion && token != xTokenEndOfLine) break;
        // When reading text input, "?" or an empty line fails instead of listing the names.
        if (CommandLine.textInput.on) return xComponentAnswer::Failed;
        for (const xComponentRef& c : components)
            PrintFormatted("%s ", c.name);
        PrintText(": ");
        // After "?" the rest of the line is skipped; after an end of line there is nothing left to
        // skip.
        if (token != xTokenEndOfLine) SkipRestOfLine();
        token = ReadToken(text);
    }
    if (token != xTokenName) {
        PrintText("No name found\n");
        return xComponentAnswer::Failed;
    }
    return MatchComponent(text, components, found);
}

// A choice or union shows only its active alternative; its tag alone is never assigned.
bool IsComponentUsable(xSelectMode mode, const xSortDescriptor* base, const xComponentRef& c, void* value)
{
    // A C union keeps no tag, so any of its alternatives may be selected.
    if (base->kind != xChoice && base->kind != xUnion) return true;
    const auto* sort = DescriptorAs<xChoiceDescriptor>(base);
    // The tag is compared with the alternative's position: with tag 1 only the alternative at
    // position 1 is usable, while "Present" may still be examined.
    if (c.position != -1 && c.position != GetTagValue(sort->tagWidth, value)) {
        PrintFormatted("Selected component (%s) is not active\n", c.name);
        return false;
    }
    if (c.position == -1 && mode == xSelectMode::Assign) {
        PrintText(base->kind == xChoice ? "It is not allowed to change the value of only the Present component\n"
                                        : "It is not allowed to change the value of only the tag component\n");
        return false;
    }
    return true;
}

xStepResult SelectNamedComponent(xSelectMode mode, xSelection& s, const xSortDescriptor* base, xToken token, char* text)
{
    // Without "->" or "!", the token is the component name itself and is put back; only then is a
    // default answer allowed.
    const bool arrow = token == xTokenArrow;
    const bool separator = arrow || token == xTokenExclamation;
    if (!separator) UnreadToken(token, text);
    const std::vector<xComponentRef> components = ComponentsOf(base);
    std::size_t i = 0;
    const xComponentAnswer answer = ReadComponentName(components, !separator, &i, text);
    if (answer == xComponentAnswer::Defaulted) return xStepResult::Done;
    if (answer == xComponentAnswer::Failed) return xStepResult::Refused;
    const xComponentRef& c = components[i];
    if (!IsComponentUsable(mode, base, c, s.value)) return xStepResult::Refused;
    if (c.bitField) {
        PrintText("A bitfield component cannot be selected for read or write\n");
        return xStepResult::Refused;
    }
    AppendToName(s.name, std::string(arrow ? "->" : "!") + c.name);
    // The flag is only remembered here; SelectComponent sets it once an assignment has succeeded.
    if (c.presentOffset != 0)
        s.presentFlags.push_back(reinterpret_cast<std::int32_t*>(ByteAt(s.value, c.presentOffset)));
    s.sort = c.sort;
    s.value = ByteAt(s.value, c.offset);
    return xStepResult::Next;
}

// "*>" shows the referenced data; "->" passes through to the component behind it.
xStepResult SelectReferenced(xSelection& s, const xSortDescriptor* base, xToken token, char* text)
{
    // "*>" moves to the referenced data itself. "->" is put back, so that the next step, on the
    // referenced sort, reads it as the separator before a component name. Any other token ends the
    // path at the reference.
    if (token == xTokenStarArrow) {
        AppendToName(s.name, "*>");
    } else if (token == xTokenArrow) {
        UnreadToken(token, text);
    } else {
        UnreadToken(token, text);
        return xStepResult::Finish;
    }
    void* target = *static_cast<void**>(s.value);
    if (target == nullptr) {
        PrintText("Access through a NULL pointer\n");
        return xStepResult::Refused;
    }
    s.sort = DescriptorAs<xRefSortDescriptor>(base)->elementSort;
    s.value = target;
    return xStepResult::Next;
}

xStepResult SelectStep(xSelectMode mode, xSelection& s, char* text)
{
    const xToken token = ReadToken(text);
    // Syntype layers are skipped to reach the kind that decides the step, while s.sort keeps the
    // sort as declared.
    const xSortDescriptor* base = SkipSyntypeLayers(s.sort);
    if (EndsPath(token, base)) {
        UnreadToken(token, text);
        return xStepResult::Finish;
    }
    switch (base->kind) {
    case xArray:
    case xCarray:
    case xComBuf:
    case xString:
    case xLString:
    case xGeneralArray:
        return SelectIndexed(mode, s, base, token, text);
    case xStruct:
    case xChoice:
    case xUnion:
    case xUnionC:
        return SelectNamedComponent(mode, s, base, token, text);
    case xRef:
    case xOwn:
    case xOref:
        return SelectReferenced(s, base, token, text);
    default:
        UnreadToken(token, text);
        return xStepResult::Finish;
    }
}

// ---- array ranges ----

// The hint before an element of a range typed on a line of its own: the index it belongs to.
std::string RangeIndexHint(const xSortDescriptor* indexBase, long long index)
{
    // Other index kinds get an empty hint: an Integer index 5 gives " Index=5", a Character shows
    // the character itself, an Octet two hex digits, and an enum its literal name when one is
    // found.
    char hint[64] = "";
    switch (indexBase->kind) {
    case xPredefCharacter:
        std::snprintf(hint, sizeof hint, " Index=%c", static_cast<char>(index));
        break;
    case xPredefOctet:
        std::snprintf(hint, sizeof hint, " Index=%.2X", static_cast<unsigned>(index & 0xFF));
        break;
    case xPredefBoolean:
        std::snprintf(hint, sizeof hint, " Index=%s", index == 0 ? "false" : "true");
        break;
    case xPredefInteger:
        std::snprintf(hint, sizeof hint, " Index=%lld", index);
        break;
    case xEnum: {
        const auto* sort = DescriptorAs<xEnumDescriptor>(indexBase);
        const char* literal = FindLiteralName(static_cast<int>(index), sort->literals, sort->count, nullptr);
        if (literal != nullptr) return std::string(" Index=") + literal;
        break;
    }
    default:
        break;
    }
    return hint;
}

// Reads the elements first..last of a range into place, each replacing the old one; the elements before a
// failing one keep their new values.
int AssignArrayRange(unsigned char* elements, const xArrayDescriptor* array, long long first, long long last,
                     char* text)
{
    const xSortDescriptor* element = array->elementSort;
    const xSortDescriptor* indexBase = SkipSyntypeLayers(array->indexSort);
    xToken token = ReadToken(text);
    // An opening array token before the first element is skipped.
    if (token == xTokenArrayOpen) token = ReadToken(text);
    for (long long i = first; i <= last; ++i) {
        // Commas between elements are skipped.
        if (token == xTokenComma) token = ReadToken(text);
        if (token == xTokenEndOfLine && !CommandLine.textInput.on) {
            // The hint shows the index as typed: with lowIndex 1, position 0 is hinted as Index=1.
            const std::string prompt = RangeIndexHint(indexBase, i + array->lowIndex) + " (" + NameOf(element) + ") : ";
            PromptUnlessReadingFile(prompt.c_str());
            token = ReadToken(text);
        }
        // The token goes back, so that ReadValue starts with it.
        UnreadToken(token, text);
        ValueArea area(element);
        if (!ReadValue(area.data(), element)) {
            PrintText("Illegal component value\n");
            return 0;
        }
        TakeOverValue(elements + i * element->size, area, element);
        token = ReadToken(text);
    }
    // After the last element, an interactive end of line asks for the closing token; an end of
    // line met here is put back for the command reader.
    if (token == xTokenEndOfLine && !CommandLine.textInput.on) {
        PromptUnlessReadingFile(" End of array range : ");
        token = ReadToken(text);
    }
    if (token == xTokenEndOfLine) UnreadToken(token, text);
    return 1;
}

// A value out of its syntype's range is let through while a state file is replayed.
bool IsInRange(const xSortDescriptor* sort, void* value)
{
    const xSortNode* node = sort->sortNode;
    // A sort without a node or range test accepts every value.
    if (MonitorSettings.stateRestoreActive || node == nullptr || node->rangeTest == nullptr) return true;
    return node->rangeTest(value) != 0;
}

}  // namespace

// The sorts that SelectComponent can step into; a null sort is not structured.
bool IsStructuredSort(const xSortDescriptor* sort)
{
    if (sort == nullptr) return false;
    switch (SkipSyntypeLayers(sort)->kind) {
    case xArray:
    case xGeneralArray:
    case xCarray:
    case xComBuf:
    case xRef:
    case xOwn:
    case xOref:
    case xStruct:
    case xChoice:
    case xUnion:
    case xUnionC:
    case xString:
    case xLString:
        return true;
    default:
        return false;
    }
}

bool IsGeneralArrayIndexSort(const xSortDescriptor* sort)
{
    switch (SkipSyntypeLayers(sort)->kind) {
    case xPredefInteger:
    case xPredefCharacter:
    case xPredefNatural:
    case xPredefCharstring:
    case xPredefIA5String:
    case xPredefNumericString:
    case xPredefPrintableString:
    case xPredefVisibleString:
    case xPredefPId:
    case xPredefShortInt:
    case xPredefLongInt:
    case xPredefUnsignedShortInt:
    case xPredefUnsignedInt:
    case xPredefUnsignedLongInt:
        return true;
    default:
        return false;
    }
}

// The qualified name comes from the sort node when there is one, else the bare name, else an empty
// text.
const char* QualifiedSortName(const xSortDescriptor* sort)
{
    if (sort->sortNode != nullptr) return QualifiedSymbolName(&sort->sortNode->head);
    return sort->name != nullptr ? sort->name : "";
}

void PrintNamedValue(const char* name, const xSortDescriptor* sort, void* value)
{
    PrintFormatted("%s (%s) = ", name, QualifiedSortName(sort));
    PrintTraceValue(value, sort);
    PrintText("\n");
}

// Takes at most kMaxPathSteps steps; a path cut off by the limit is shown or assigned where it
// stands, like Finish. Refused gives 0; Done gives 1 with nothing more printed. Otherwise the
// value reached is printed in both modes, and also after an assignment was declined.
int SelectComponent(xSelectMode mode, const std::string& name, const xSortDescriptor* sort, void* value)
{
    char text[kTokenTextSize];
    xSelection s{sort, value, name, {}};
    if (s.name.size() > kMaxDisplayName) s.name.resize(kMaxDisplayName);
    xStepResult result = xStepResult::Next;
    for (int steps = 0; result == xStepResult::Next && steps < kMaxPathSteps; ++steps)
        result = SelectStep(mode, s, text);
    if (result == xStepResult::Refused) return 0;
    if (result == xStepResult::Done) return 1;
    // An optional component counts as present only once a value was actually put into it.
    if (mode == xSelectMode::Assign && AssignVariable(s.sort, s.value))
        for (std::int32_t* flag : s.presentFlags)
            *flag = 1;
    PrintNamedValue(s.name.c_str(), s.sort, s.value);
    return 1;
}

// Lower and upper are positions counted from lowIndex: with lowIndex 1, "(2:4)" covers positions 1
// to 3. An upper index that cannot be read ends the command with 1 and nothing printed.
int ExamineArrayRange(xSelectMode mode, const std::string& name, void* elements, const xArrayDescriptor* array,
                      void* lowerValue, int lowerPosition)
{
    char text[kTokenTextSize];
    const xSortDescriptor* indexSort = array->indexSort;
    const std::string prompt = "Upper index (" + std::string(NameOf(indexSort)) + ") : ";
    UnreadToken(ReadTokenAskingAtLineEnd(prompt.c_str(), text), text);
    ValueArea upper(indexSort);
    if (!ReadValue(upper.data(), indexSort)) return 1;
    const long long upperPosition = IndexPosition(upper.data(), {indexSort, array->lowIndex});
    if (upperPosition < 0 || upperPosition >= array->count) {
        PrintText("Array index out of range\n");
        return 0;
    }
    if (upperPosition < lowerPosition) {
        PrintText("Higher index less than lower index\n");
        return 0;
    }
    const xToken close = ReadToken(text);
    if (close != xTokenRightParen) UnreadToken(close, text);
    auto* bytes = static_cast<unsigned char*>(elements);
    // In Assign mode the range is read in first; in both modes the whole range is then printed.
    if (mode == xSelectMode::Assign && !AssignArrayRange(bytes, array, lowerPosition, upperPosition, text)) return 0;
    // The line reads as the name, then "(low:high) = (: ", the element values split by ", ", and "
    // :)".
    std::string line =
        name + "(" + ValueText(lowerValue, indexSort) + ":" + ValueText(upper.data(), indexSort) + ") = (: ";
    const xSortDescriptor* element = array->elementSort;
    for (long long i = lowerPosition; i <= upperPosition; ++i) {
        if (i > lowerPosition) line += ", ";
        line += ValueText(bytes + i * element->size, element);
    }
    line += " :)\n";
    PrintText(line.c_str());
    return 1;
}

void OfferCurrentValue(const std::string& prompt, const char* shownSort, void* current, const xSortDescriptor* sort)
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken(prompt.c_str(), nullptr, text);
    if (token != xTokenDoubleQuestion) {
        UnreadToken(token, text);
        return;
    }
    PrintFormatted(" (%s) = ", shownSort);
    PrintTraceValue(current, sort);
    PrintText(" : ");
}

int AssignVariable(const xSortDescriptor* sort, void* value)
{
    const std::string prompt = "Value (" + std::string(sort->name != nullptr ? sort->name : "") + ") : ";
    OfferCurrentValue(prompt, QualifiedSortName(sort), value, sort);
    // The value is read into a zeroed scratch area of at least one byte, so the variable is left
    // untouched until both the read and the range test pass.
    std::vector<unsigned char> area(static_cast<std::size_t>(sort->size > 0 ? sort->size : 1), 0);
    if (!ReadValue(area.data(), sort)) {
        // A failed read may have left dynamic parts in the area.
        FreeValue(area.data(), sort);
        PrintText("Value not assigned\n");
        return 0;
    }
    // An out-of-range value is assigned only after the user confirms it.
    if (!IsInRange(sort, area.data()) && !AskYesNo("Value out of range, do you still want to assign value : ")) {
        FreeValue(area.data(), sort);
        PrintText("Value not assigned\n");
        return 0;
    }
    // The old dynamic parts are freed first; after the raw copy the new ones belong to the
    // variable, and the scratch vector is dropped without FreeValue.
    FreeValue(value, sort);
    std::memcpy(value, area.data(), static_cast<std::size_t>(sort->size));
    PrintText("Value assigned\n");
    return 1;
}
