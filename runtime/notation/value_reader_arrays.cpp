// The value reader's rules for arrays: positional and indexed arrays, communication buffers, general arrays.
#include "runtime/notation/name_match.h"
#include "runtime/notation/value_reader_parts.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/general_array.h"
#include "runtime/values/value_hash.h"
#include "runtime/values/value_ops.h"

namespace value_reader {

namespace {

// An element copied over the others by "others": free the old value, mark held, copy when held.
constexpr xAssignFlags kAssignElement = xAssignFreeOld | xAssignMarkHeld | xAssignCopyIfHeld;
// A new general array taken over as the value: copy when held, mark held.
constexpr xAssignFlags kAssignNewArray = xAssignCopyIfHeld | xAssignMarkHeld;
// The elements of a communication buffer follow its first 32-bit word, which holds 1 in a new buffer.
constexpr std::int32_t kComBufElementOffset = sizeof(std::int32_t);

const char* NameOf(const xSortDescriptor* sort) { return sort != nullptr && sort->name != nullptr ? sort->name : ""; }

bool IsArrayEnd(const Token& token) { return token.Is(xTokenArrayClose) || token.Is(xTokenRightBrace); }
bool IsOthers(const Token& token) { return token.IsName() && MatchName(token.text(), "others") == xNameMatch::Full; }

struct ArrayShape {
    const xArrayDescriptor* sort;
    unsigned char* elements;
    void* Element(long long i) const { return elements + i * sort->elementSort->size; }
};

// " Index=" and the index in the current notation, before an element typed on a new line.
void PromptForIndex(const ArrayShape& array, long long i)
{
    if (IsReadingCommandFile() || array.sort->indexSort == nullptr) return;
    TagScratch index;
    SetTagValue(array.sort->indexSort->size, index.bytes, static_cast<int>(array.sort->lowIndex + i));
    xOwnedTextBuffer text(32);
    WriteValue(text, index.bytes, array.sort->indexSort);
    PrintText(FormatText(" Index=%s : ", TextBufferText(text)).c_str());
}

int ReadPositionalArray(const ArrayShape& array, Token& token)
{
    const std::int32_t count = array.sort->count;
    for (long long i = 0; i < count; ++i) {
        if (token.Is(xTokenComma)) token.Read();
        if (token.Is(xTokenEndOfLine)) {
            PromptForIndex(array, i);
            token.Read();
        }
        if (IsArrayEnd(token)) {
            PrintText("Rest of array is set to NULL\n");
            std::memset(array.Element(i), 0, static_cast<std::size_t>((count - i) * array.sort->elementSort->size));
            return 1;
        }
        token.Unread();
        if (ReadValueOfSort(array.Element(i), array.sort->elementSort) == 0) return 0;
        token.Read();
    }
    if (!IsArrayEnd(token)) token.Unread();
    return 1;
}

// The index of one entry of the indexed form as an element number; -1 after its message.
long long ReadArrayIndex(const ArrayShape& array)
{
    const xSortDescriptor* indexSort = array.sort->indexSort;
    TagScratch index;
    if (indexSort == nullptr || indexSort->size > static_cast<std::int32_t>(sizeof index) ||
        ReadValueOfSort(index.bytes, indexSort) == 0) {
        FailAfterNested("Illegal index value\n");
        return -1;
    }
    const long long i = static_cast<long long>(GetTagValue(indexSort->size, index.bytes)) - array.sort->lowIndex;
    if (i < 0 || i >= array.sort->count) {
        Fail("Array index out of range\n");
        return -1;
    }
    return i;
}

// The element after an optional ":"; a prompt when it comes on a new line.
int ReadIndexedElement(const ArrayShape& array, long long i, bool others)
{
    Token token;
    if (token.Read() == xTokenColon) token.Read();
    if (token.IsLineEndOrQuestion()) {
        PromptUnlessReadingFile(
            FormatText(others ? "Others component (%s) : " : "Component (%s) : ", NameOf(array.sort->elementSort))
                .c_str());
    } else {
        token.Unread();
    }
    return ReadValueOfSort(array.Element(i), array.sort->elementSort);
}

int ReadIndexedArray(const ArrayShape& array)
{
    const xSortDescriptor* element = array.sort->elementSort;
    if (ReadIndexedElement(array, 0, true) == 0) return 0;
    for (long long i = 1; i < array.sort->count; ++i)
        AssignValueWithFlags(array.Element(i), array.Element(0), kAssignElement, element);
    Token token;
    if (token.Read() == xTokenRightParen) token.Read();
    while (!IsArrayEnd(token)) {
        if (token.Is(xTokenComma)) token.Read();
        if (token.Is(xTokenLeftParen)) token.Read();
        if (token.IsLineEndOrQuestion()) {
            PrintText(FormatText("Index (%s) : ", NameOf(&xIntegerDescriptor)).c_str());
            token.Read();
        }
        if (IsArrayEnd(token)) return 1;
        token.Unread();
        const long long i = ReadArrayIndex(array);
        if (i < 0 || ReadIndexedElement(array, i, false) == 0) return 0;
        if (token.Read() == xTokenRightParen) token.Read();
    }
    return 1;
}

int ReadArrayElements(const ArrayShape& array)
{
    Token token;
    if (token.Read() == xTokenArrayOpen || token.Is(xTokenLeftBrace)) token.Read();
    if (token.Is(xTokenLeftParen)) {
        Token next;
        if (next.Read() == xTokenName && IsOthers(next)) return ReadIndexedArray(array);
        next.Unread();
    }
    if (IsOthers(token)) return ReadIndexedArray(array);
    return ReadPositionalArray(array, token);
}

// A new buffer has room for the elements at their own size (at least a 32-bit word each).
int ReadComBuf(void* value, const xArrayDescriptor* sort)
{
    Token token;
    if (token.Read() == xTokenNull) {
        Store<void*>(value, nullptr);
        return 1;
    }
    token.Unread();
    auto* block = Load<unsigned char*>(value);
    if (block == nullptr) {
        const std::size_t width = sort->elementSort->size > 4 ? static_cast<std::size_t>(sort->elementSort->size) : 4;
        block = static_cast<unsigned char*>(
            AllocZeroed(kComBufElementOffset + width * (sort->count > 0 ? sort->count : 0)));
        Store<std::int32_t>(block, 1);
        Store(value, block);
    }
    return ReadArrayElements(ArrayShape{sort, block + kComBufElementOffset});
}

// The general array's index and component scratch areas, freed with their dynamic parts, and the entries
// read so far under the hash codes of their indexes: each index is compared only with the few that may
// equal it, so reading the array stays linear in its size.
struct GeneralArrayScratch {
    explicit GeneralArrayScratch(const xGeneralArrayDescriptor* arraySort) : sort(arraySort) {}
    GeneralArrayScratch(const GeneralArrayScratch&) = delete;
    GeneralArrayScratch& operator=(const GeneralArrayScratch&) = delete;
    const xGeneralArrayDescriptor* sort;
    ScratchArea index{sort->indexSort->size};
    ScratchArea component{sort->componentSort->size};
    xValueIndex entries;
    ~GeneralArrayScratch()
    {
        FreeValue(index.get(), sort->indexSort);
        FreeValue(component.get(), sort->componentSort);
    }
};

// "others" in the first pass; later an index, or the end of the array (answered by *ended).
int ReadGeneralArrayKey(GeneralArrayScratch& scratch, bool first, bool* ended)
{
    Token token;
    if (token.Read() == xTokenLeftParen) token.Read();
    if (first) {
        if (token.IsLineEndOrQuestion())
            PrintText(" others");
        else if (!IsOthers(token))
            return Fail("others expected\n");
    } else {
        if (token.IsLineEndOrQuestion()) {
            PromptUnlessReadingFile(FormatText(" Index (%s) : ", NameOf(scratch.sort->indexSort)).c_str());
            token.Read();
        }
        if (IsArrayEnd(token)) {
            *ended = true;
            return 1;
        }
        token.Unread();
        scratch.index.Zero();
        if (ReadValueOfSort(scratch.index.get(), scratch.sort->indexSort) == 0)
            return FailAfterNested("Illegal index value\n");
    }
    if (token.Read() != xTokenColon) token.Unread();
    return 1;
}

// The component read becomes the default (first pass) or the entry of the index.
void StoreGeneralArrayComponent(void* value, GeneralArrayScratch& scratch, bool first)
{
    const xGeneralArrayDescriptor* sort = scratch.sort;
    if (first) {
        ScratchArea made(sort->head.size);
        void* component =
            IsPassedByPointer(sort->componentSort) ? Load<void*>(scratch.component.get()) : scratch.component.get();
        MakeArrayValue(made.get(), &sort->head, component);
        AssignValueWithFlags(value, made.get(), kAssignNewArray, &sort->head);
        return;
    }
    void* index = scratch.index.get();
    const std::uint64_t hash = HashValue(index, sort->indexSort);
    auto* entry = static_cast<xGeneralArrayEntry*>(scratch.entries.Find(hash, [&](void* e) {
        return IsValueEqualKeeping(ByteAt(e, sort->keyOffset), index, sort->indexSort);
    }));
    if (entry == nullptr) {
        entry = AddGeneralArrayEntry(value, index, &sort->head);
        scratch.entries.Add(hash, entry);
    }
    AssignValueWithFlags(ByteAt(entry, sort->valueOffset), scratch.component.get(), kAssignElement,
                         sort->componentSort);
    FreeValue(scratch.index.get(), sort->indexSort);
}

int ReadGeneralArray(void* value, const xGeneralArrayDescriptor* sort)
{
    Token token;
    if (!(token.Read() == xTokenArrayOpen || token.Is(xTokenLeftBrace))) token.Unread();
    GeneralArrayScratch scratch{sort};
    for (bool first = true;; first = false) {
        bool ended = false;
        if (ReadGeneralArrayKey(scratch, first, &ended) == 0) return 0;
        if (ended) break;
        scratch.component.Zero();
        const std::string prompt =
            FormatText(first ? " Others component (%s) : " : " Component (%s) : ", NameOf(sort->componentSort));
        if (ReadComponentValue(sort->componentSort, prompt.c_str(), scratch.component.get()) == xComponentFailed)
            return FailAfterNested("Illegal component value\n");
        StoreGeneralArrayComponent(value, scratch, first);
        FreeValue(scratch.component.get(), sort->componentSort);
        if (token.Read() == xTokenRightParen) token.Read();
        if (token.Is(xTokenComma)) token.Read();
        if (IsArrayEnd(token)) break;
        token.Unread();
    }
    auto array = Load<xGeneralArrayValue>(value);
    array.isHeld = 1;
    Store(value, array);
    return 1;
}

}  // namespace

bool ReadArrayValue(void* value, const xSortDescriptor* sort, int* result)
{
    switch (sort->kind) {
    case xArray:
    case xCarray: {
        const auto* array = DescriptorAs<xArrayDescriptor>(sort);
        *result = ReadArrayElements(ArrayShape{array, static_cast<unsigned char*>(value)});
        return true;
    }
    case xComBuf:
        *result = ReadComBuf(value, DescriptorAs<xArrayDescriptor>(sort));
        return true;
    case xGeneralArray:
        *result = ReadGeneralArray(value, DescriptorAs<xGeneralArrayDescriptor>(sort));
        return true;
    default:
        return false;
    }
}

}  // namespace value_reader
