// The value reader's rules for enumerations, structs, unions and choices: names, components and alternatives.
#include "runtime/host/monitor_settings.h"
#include "runtime/notation/value_reader_parts.h"
#include "runtime/values/value_ops.h"

namespace value_reader {

namespace {

// Default assignment of a struct component: free the old value, copy, mark held.
constexpr xAssignFlags kAssignDefault = xAssignFreeOld | xAssignMarkHeld | xAssignCopy;

// An empty name for a missing sort or name, so the prompts built from it never format a null.
const char* NameOf(const xSortDescriptor* sort) { return sort != nullptr && sort->name != nullptr ? sort->name : ""; }

// At a line end: a tool's text has no more lines, else the prompt asks for the next one.
bool PromptAtLineEnd(Token& token, const char* prompt)
{
    if (!token.Is(xTokenEndOfLine)) return true;
    // Text input has no further line to ask for, so the caller gets false and fails the read
    // instead of waiting.
    if (IsTextInput()) return false;
    PromptUnlessReadingFile(prompt);
    token.Read();
    return true;
}

int ReadEnum(void* value, const xEnumDescriptor* sort)
{
    Token token;
    token.Read();
    if (!PromptAtLineEnd(token, FormatText(" (%s) : ", NameOf(&sort->head)).c_str())) return 0;
    auto literalName = [sort](int i) { return sort->literals[i].name; };
    // A line end or "?" lists the literal names and reads again; "?" also drops the rest of its
    // line, and a line end in text input ends the read with 0.
    for (;;) {
        if (token.Is(xTokenMinus)) return Fail("Default name not allowed\n");
        if (!token.IsLineEndOrQuestion()) break;
        ListNames(sort->count, literalName);
        if (token.Is(xTokenQuestion)) SkipRestOfLine();
        if (token.Read() == xTokenEndOfLine && IsTextInput()) return 0;
    }
    // Only a word can name a literal; the end of the input or punctuation must not pick one.
    if (!token.IsWord()) return FailNameMatch(-1);
    // FindNameByPrefix gives the index, -1 for no match or -2 when ambiguous, and FailNameMatch
    // prints the message for that code; with literals "Red" and "Reddish", "Red" picks 0 and "Re"
    // gives -2.
    const int match = FindNameByPrefix(token.text(), sort->literals, sort->count);
    if (match < 0) return FailNameMatch(match);
    // The literal's own value is stored at the sort's size, not its position in the table.
    SetTagValue(sort->head.size, value, sort->literals[match].value);
    return 1;
}

void ClearPresentFlags(void* value, const xStructDescriptor* sort)
{
    for (int i = 0; i < sort->count; ++i) {
        const xComponentOptions* options = ComponentOptions(sort->components[i]);
        // A presentOffset of 0 means the component has no present flag to clear.
        if (options != nullptr && options->presentOffset != 0)
            Store<std::int32_t>(ByteAt(value, options->presentOffset), 0);
    }
}

// One component through ReadComponentValue; a bit field goes through a scratch int.
int ReadStructComponent(void* value, const xStructComponent& component)
{
    const std::string prompt = FormatText(" %s (%s) : ", component.name, NameOf(component.sort));
    const xBitFieldAccess* bits = BitFieldAccess(component);
    if (IsBitField(component)) {
        std::int32_t scratch = bits != nullptr && bits->getBits != nullptr ? bits->getBits(value) : 0;
        const int read = ReadComponentValue(component.sort, prompt.c_str(), &scratch);
        if (read == xComponentRead && bits != nullptr && bits->setBits != nullptr) bits->setBits(value, scratch);
        return read;
    }
    const int read = ReadComponentValue(component.sort, prompt.c_str(), ByteAt(value, component.offset));
    const xComponentOptions* options = ComponentOptions(component);
    // The present flag is set only for a component actually read; a skipped one stays absent.
    if (read == xComponentRead && options != nullptr && options->presentOffset != 0)
        Store<std::int32_t>(ByteAt(value, options->presentOffset), 1);
    return read;
}

int ReadPositionalStruct(void* value, const xStructDescriptor* sort)
{
    Token token;
    for (int i = 0; i < sort->count; ++i) {
        const xStructComponent& component = sort->components[i];
        const xComponentOptions* options = ComponentOptions(component);
        // The default goes in before the component is read, so a component skipped with "," keeps
        // its default.
        if (options != nullptr && options->defaultValue != nullptr)
            AssignValueWithFlags(ByteAt(value, component.offset), const_cast<void*>(options->defaultValue),
                                 kAssignDefault, component.sort);
        // Only the first component looks for a leading ",": the token is put back, and a comma
        // there skips that component with its default kept.
        if (i == 0) {
            const bool skipped = token.Read() == xTokenComma;
            token.Unread();
            if (skipped) continue;
        }
        // Only a failed component stops the struct; a skipped one or a list end moves on to the
        // next component.
        if (ReadStructComponent(value, component) == xComponentFailed) return 0;
    }
    // The closing struct token is optional and consumed when present.
    if (token.Read() != xTokenStructClose) token.Unread();
    return 1;
}

int ReadNamedStruct(void* value, const xStructDescriptor* sort)
{
    auto componentName = [sort](int i) { return sort->components[i].name; };
    Token token;
    // Each pass reads one component name and its value, in any order; a name typed twice is read
    // again over its first value, and only "}" ends the struct with 1.
    for (;;) {
        token.Read();
        if (token.Is(xTokenEndOfLine)) {
            if (IsTextInput()) return 0;
            PromptUnlessReadingFile("Component : ");
        } else {
            token.Unread();
        }
        for (;;) {
            token.Read();
            if (token.Is(xTokenComma)) continue;
            if (token.Is(xTokenMinus)) return Fail("Default name not allowed\n");
            if (token.Is(xTokenRightBrace)) return 1;
            if (!token.IsLineEndOrQuestion()) break;
            if (token.Is(xTokenEndOfLine) && IsTextInput()) return 0;
            ListNames(sort->count, componentName);
            if (token.Is(xTokenQuestion)) SkipRestOfLine();
        }
        if (!token.IsWord()) return FailNameMatch(-1);
        const int match = FindBestName(token.text(), sort->count, componentName, true);
        if (match < 0) return FailNameMatch(match);
        // Unlike the positional form, a skipped component or a list end fails here, since a name
        // must be followed by its value.
        if (ReadStructComponent(value, sort->components[match]) != xComponentRead) return 0;
    }
}

int ReadStruct(void* value, const xStructDescriptor* sort)
{
    Token token;
    token.Read();
    // "{" always selects the named form; with no opening token the ASN.1 notation setting decides,
    // and "(." keeps the positional form.
    const bool named =
        token.Is(xTokenLeftBrace) || (!token.Is(xTokenStructOpen) && MonitorSettings.notation.asn1Notation == 1);
    if (!token.Is(xTokenStructOpen) && !token.Is(xTokenLeftBrace)) token.Unread();
    // Present flags are cleared first, so only components read in this value end up present.
    ClearPresentFlags(value, sort);
    return named ? ReadNamedStruct(value, sort) : ReadPositionalStruct(value, sort);
}

// The alternative that was stored under a tag, or null for a tag outside the table.
const xChoiceAlternative* AlternativeAt(const xChoiceDescriptor* sort, int tag)
{
    return tag >= 0 && tag < sort->count ? &sort->alternatives[tag] : nullptr;
}

// A new alternative must not be read over the old one's data as if it were its own: the old dynamic
// parts are freed and the area is zeroed first.
void PrepareAlternative(void* value, const xChoiceDescriptor* sort, int oldTag, int newTag)
{
    // With the same tag the old data stays as it is, and the alternative is read over it.
    if (oldTag == newTag) return;
    if (const xChoiceAlternative* old = AlternativeAt(sort, oldTag))
        FreeValue(ByteAt(value, sort->alternativeOffset), old->sort);
    // Only the bytes from the alternative's offset to the end of the value are zeroed; the tag
    // before them is left alone.
    if (sort->head.size > sort->alternativeOffset)
        std::memset(ByteAt(value, sort->alternativeOffset), 0,
                    static_cast<std::size_t>(sort->head.size - sort->alternativeOffset));
}

// The steps after the tag: an optional ":" or ",", then the alternative's value. A text that ends before
// the value (a tool-bus text cut short) is incomplete, not a value.
int ReadAlternative(void* value, const xChoiceDescriptor* sort, int tag, int oldTag)
{
    Token token;
    if (!(token.Read() == xTokenColon || token.Is(xTokenComma))) token.Unread();
    PrepareAlternative(value, sort, oldTag, tag);
    const xChoiceAlternative& alternative = sort->alternatives[tag];
    const std::string prompt = FormatText(" %s (%s) : ", alternative.name, NameOf(alternative.sort));
    const int read = ReadComponentValue(alternative.sort, prompt.c_str(), ByteAt(value, sort->alternativeOffset));
    // The int result is 1 when the alternative was read or skipped before more input, 0 otherwise.
    return read != xComponentFailed && !(read == xComponentSkipped && AtEndOfInput());
}

int ReadUnion(void* value, const xChoiceDescriptor* sort)
{
    Token token;
    const bool bracketed = token.Read() == xTokenStructOpen || token.Is(xTokenLeftBrace);
    if (!bracketed) token.Unread();
    // The old tag is taken before reading, because the tag is read straight into the value and
    // overwrites it.
    const int oldTag = GetTagValue(sort->tagWidth, value);
    // Without a tag sort no tag can be read, and the read fails with the out-of-range message.
    if (sort->tagSort == nullptr) return Fail("Error: tag value out of range!\n");
    const std::string prompt = FormatText("%s (%s)", "Present", NameOf(sort->tagSort));
    const int tagRead = ReadComponentValue(sort->tagSort, prompt.c_str(), value);
    if (tagRead == xComponentFailed || (tagRead == xComponentSkipped && AtEndOfInput())) return 0;
    const int tag = GetTagValue(sort->tagWidth, value);
    // The tag is checked after the read, since the tag sort may allow numbers beyond the
    // alternatives.
    if (tag < 0 || tag >= sort->count) return Fail("Error: tag value out of range!\n");
    if (ReadAlternative(value, sort, tag, oldTag) == 0) return 0;
    // After a bracketed form the closing token is optional and consumed when present.
    if (bracketed && !(token.Read() == xTokenStructClose || token.Is(xTokenRightBrace))) token.Unread();
    return 1;
}

int ReadChoice(void* value, const xChoiceDescriptor* sort)
{
    auto alternativeName = [sort](int i) { return sort->alternatives[i].name; };
    const std::string prompt = FormatText("Present (%spresent) : ", NameOf(&sort->head));
    Token token;
    if (token.Read() == xTokenComma) token.Read();
    if (token.Is(xTokenEndOfInput)) return 0;
    if (!PromptAtLineEnd(token, prompt.c_str())) return 0;
    // Each "?" shows the prompt again and drops the rest of its line before the next token.
    while (token.Is(xTokenQuestion)) {
        PromptUnlessReadingFile(prompt.c_str());
        SkipRestOfLine();
        token.Read();
    }
    while (token.IsLineEndOrQuestion()) {
        if (token.Is(xTokenEndOfLine) && IsTextInput()) return 0;
        // Names are listed only when not reading a command file; a line end in text input ends the
        // read with 0.
        if (!IsReadingCommandFile()) ListNames(sort->count, alternativeName);
        token.Read();
    }
    if (!token.IsWord()) return FailNameMatch(-1);
    const int match = FindBestName(token.text(), sort->count, alternativeName, false);
    if (match < 0) return FailNameMatch(match);
    // Read from the area before the new tag is set, so PrepareAlternative frees the data of the
    // alternative held until now.
    const int oldTag = GetTagValue(sort->tagWidth, value);
    const int read = ReadAlternative(value, sort, match, oldTag);
    // The area holds the new alternative's data, read in full or not: the tag names it, so that freeing the
    // value frees that data.
    SetTagValue(sort->tagWidth, value, match);
    return read;
}

}  // namespace

bool ReadStructuredValue(void* value, const xSortDescriptor* sort, int* result)
{
    // Each kind not handled here returns false and leaves *result unwritten, so the caller can try
    // its other rules.
    switch (sort->kind) {
    case xEnum:
        *result = ReadEnum(value, DescriptorAs<xEnumDescriptor>(sort));
        return true;
    case xStruct:
        *result = ReadStruct(value, DescriptorAs<xStructDescriptor>(sort));
        return true;
    case xUnion:
        *result = ReadUnion(value, DescriptorAs<xChoiceDescriptor>(sort));
        return true;
    case xChoice:
        *result = ReadChoice(value, DescriptorAs<xChoiceDescriptor>(sort));
        return true;
    default:
        return false;
    }
}

}  // namespace value_reader
