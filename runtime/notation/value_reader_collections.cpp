// The value reader's rules for sets, bags and strings: bit powersets, member lists, String and bounded strings.
#include <climits>
#include <cstdint>

#include "runtime/notation/value_reader_parts.h"
#include "runtime/values/list_values.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_hash.h"
#include "runtime/values/value_ops.h"

namespace value_reader {

namespace {

const char* NameOf(const xSortDescriptor* sort) { return sort != nullptr && sort->name != nullptr ? sort->name : ""; }

int ReadPowerSet(void* value, const xPowerSetDescriptor* sort)
{
    const xSortDescriptor* element = SkipSyntypeLayers(sort->elementSort);
    if (sort->head.size > 0) std::memset(value, 0, static_cast<std::size_t>(sort->head.size));
    if (element == nullptr || element->size > static_cast<std::int32_t>(sizeof(TagScratch))) return 0;
    Token token;
    if (token.Read() == xTokenLeftBracket) token.Read();
    while (!token.Is(xTokenRightBracket)) {
        if (!token.Is(xTokenComma)) token.Unread();
        TagScratch scratch;
        if (ReadValueOfSort(scratch.bytes, element) == 0) return 0;
        const long long bit = static_cast<long long>(GetTagValue(element->size, scratch.bytes)) - sort->lowValue;
        if (bit < 0) return Fail("Powerset value smaller than minimum.\n");
        if (bit >= sort->cardinality) return Fail("Powerset value too large.\n");
        auto* words = static_cast<unsigned char*>(value) + sizeof(xPowerSetWord) * static_cast<std::size_t>(bit / 32);
        Store(words, Load<xPowerSetWord>(words) | (xPowerSetWord{1} << (bit % 32)));
        token.Read();
    }
    return 1;
}

void MarkListHeld(void* value)
{
    auto list = Load<xListValue>(value);
    list.isHeld = 1;
    Store(value, list);
}

// The closing token of a String's opening token; ".)" when the String was typed without one.
xToken StringEnd(Token& token)
{
    switch (token.Read()) {
    case xTokenLeftBrace:
        return xTokenRightBrace;
    case xTokenStructOpen:
        return xTokenStructClose;
    case xTokenArrayOpen:
        return xTokenArrayClose;
    default:
        token.Unread();
        return xTokenStructClose;
    }
}

// The members read so far, under the hash codes of their elements, so that each new member is compared
// only with the few that may equal it: reading a set stays linear in its size.
class MemberIndex {
public:
    explicit MemberIndex(const xListSortDescriptor* sort) : sort_(sort) {}

    // Adds count of the member read (a powerset keeps one and ignores a member it has); the element is
    // copied when held, else taken over. 0 after the message when a bag would pass the largest Integer.
    int Add(void* value, void* element, long long count)
    {
        auto* list = static_cast<xListValue*>(value);
        const bool bag = sort_->head.kind == xBag;
        if (bag && list->length + count > INT32_MAX) return Fail("Too many items in bag\n");
        const std::uint64_t hash = HashValue(element, sort_->elementSort);
        auto* existing = static_cast<xListNode*>(index_.Find(hash, [&](void* node) {
            return IsValueEqualKeeping(ListElement(static_cast<xListNode*>(node), sort_), element, sort_->elementSort);
        }));
        if (existing == nullptr) {
            existing = AppendElementNode(list, element, xAssignHeldElement, sort_);
            index_.Add(hash, existing);
            if (!bag) ++list->length;
        }
        if (bag) {
            AsBagNode(existing)->count += static_cast<std::int32_t>(count);
            list->length += static_cast<std::int32_t>(count);
        }
        return 1;
    }

private:
    const xListSortDescriptor* sort_;
    xValueIndex index_;
};

int ReadMemberList(void* value, const xListSortDescriptor* sort)
{
    Store(value, xListValue{});
    Token token;
    xToken end = xTokenRightBracket;
    if (sort->head.kind == xListPowerSet) {
        if (token.Read() != xTokenLeftBracket) token.Unread();
    } else {
        end = StringEnd(token);
    }
    const std::string prompt = FormatText(" (%s) : ", NameOf(&sort->head));
    ScratchArea element(sort->elementSort->size);
    MemberIndex members(sort);
    int result = 1;
    for (bool ended = false; !ended;) {
        element.Zero();
        const int read = ReadComponentValue(sort->elementSort, prompt.c_str(), element.get());
        if (read == xComponentFailed || (read == xComponentSkipped && AtEndOfInput())) {
            result = 0;
            break;
        }
        if (read == xComponentListEnd) {
            if (token.Read() != end) result = Fail("Wrong end token\n");
            break;
        }
        if (sort->head.kind == xListPowerSet)
            members.Add(value, element.get(), 1);
        else
            AppendStringComponent(value, element.get(), &sort->head);
        FreeValue(element.get(), sort->elementSort);
        ended = token.Read() == end;
        if (!ended) token.Unread();
    }
    FreeValue(element.get(), sort->elementSort);
    if (result != 0) MarkListHeld(value);
    return result;
}

bool IsBagEnd(xToken token) { return token == xTokenRightBracket || token == xTokenRightBrace; }

// An optional ":" and the member's count after it; 1 without one, 0 after the message.
long long ReadBagCount(Token& token)
{
    token.Read();
    if (!token.Is(xTokenColon)) return 1;
    long long count = 0;
    if (token.Read() != xTokenName || !ScanSigned(token.text(), 10, 1, INT32_MAX, &count)) {
        Fail("Illegal syntax for number of items");
        return 0;
    }
    token.Read();
    return count;
}

int ReadBag(void* value, const xListSortDescriptor* sort)
{
    Store(value, xListValue{});
    Token token;
    if (!(token.Read() == xTokenLeftBracket || token.Is(xTokenLeftBrace))) token.Unread();
    const std::string prompt = FormatText(" (%s) : ", NameOf(&sort->head));
    ScratchArea element(sort->elementSort->size);
    MemberIndex members(sort);
    int result = 1;
    for (bool ended = false; !ended && result != 0;) {
        element.Zero();
        const int read = ReadComponentValue(sort->elementSort, prompt.c_str(), element.get());
        if (read == xComponentFailed || (read == xComponentSkipped && AtEndOfInput())) {
            result = 0;
            break;
        }
        if (read == xComponentListEnd) {
            result = IsBagEnd(token.Read()) ? 1 : 0;
            break;
        }
        const long long count = ReadBagCount(token);
        // The member with its count in one step, however large the count.
        result = count > 0 ? members.Add(value, element.get(), count) : 0;
        FreeValue(element.get(), sort->elementSort);
        ended = IsBagEnd(token.code());
        if (!ended) token.Unread();
    }
    FreeValue(element.get(), sort->elementSort);
    if (result != 0) MarkListHeld(value);
    return result;
}

bool IsLStringEnd(xToken token)
{
    return token == xTokenArrayClose || token == xTokenStructClose || token == xTokenRightBrace;
}

int ReadBoundedString(void* value, const xLStringDescriptor* sort)
{
    Token token;
    if (!(token.Read() == xTokenArrayOpen || token.Is(xTokenStructOpen) || token.Is(xTokenLeftBrace))) token.Unread();
    const std::string prompt = FormatText(" (%s) : ", NameOf(sort->elementSort));
    const std::int32_t size = sort->elementSort->size;
    // The length counts every element read so far, also when a later one fails, so that freeing the
    // value releases them.
    std::int32_t length = 0;
    Store(value, xLStringValue{length});
    while (length < sort->maxLength) {
        void* element = ByteAt(value, sort->elementOffset + static_cast<std::ptrdiff_t>(length) * size);
        std::memset(element, 0, static_cast<std::size_t>(size));
        const int read = ReadComponentValue(sort->elementSort, prompt.c_str(), element);
        // Like the other lists, a string whose text ends before its closing bracket is not a value.
        if (read == xComponentFailed || (read == xComponentSkipped && AtEndOfInput())) {
            FreeValue(element, sort->elementSort);
            return 0;
        }
        if (read == xComponentListEnd) {
            if (!IsLStringEnd(token.Read())) return 0;
            break;
        }
        Store(value, xLStringValue{++length});
        if (IsLStringEnd(token.Read())) break;
        token.Unread();
    }
    return 1;
}

}  // namespace

bool ReadCollectionValue(void* value, const xSortDescriptor* sort, int* result)
{
    switch (sort->kind) {
    case xPowerSet:
        *result = ReadPowerSet(value, DescriptorAs<xPowerSetDescriptor>(sort));
        return true;
    case xListPowerSet:
    case xString:
        *result = ReadMemberList(value, DescriptorAs<xListSortDescriptor>(sort));
        return true;
    case xBag:
        *result = ReadBag(value, DescriptorAs<xListSortDescriptor>(sort));
        return true;
    case xLString:
        *result = ReadBoundedString(value, DescriptorAs<xLStringDescriptor>(sort));
        return true;
    default:
        return false;
    }
}

}  // namespace value_reader
