// Charstring operators: MkString, Modify!, Extract!, //, First, Last, Length, SubString, assignment, equality.
#include "runtime/values/charstring_ops.h"

#include <cstring>

#include "runtime/host/host.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/values/value_ops.h"

namespace {

constexpr const char* kIndexOutOfBounds = "Index out of bounds.";
constexpr const char* kLengthZero = "Charstring length is zero.";
constexpr const char* kSubStringText = "SubString in sort Charstring";

// A temporary is marked by its first byte; a null string is never one.
bool IsTemporary(xCharstringValue s) { return s != nullptr && s[0] == xTemporaryMarker; }

void FreeIfTemporary(xCharstringValue s)
{
    if (IsTemporary(s)) FreeAndClear(s);
}

// The characters follow the marker byte at index 0; null is the empty string.
std::int32_t LengthOf(xCharstringValue s) { return s == nullptr ? 0 : static_cast<std::int32_t>(std::strlen(s + 1)); }

// A temporary holding the count characters; the empty string is null.
xCharstringValue NewTemporary(const char* characters, std::size_t count)
{
    // The empty Charstring is null, not a block.
    if (count == 0) return nullptr;
    // Two bytes beyond the characters: the marker in front and the zero-filled terminator behind.
    auto* block = static_cast<char*>(AllocZeroed(count + 2));
    block[0] = xTemporaryMarker;
    std::memcpy(block + 1, characters, count);
    return block;
}

// Positions run from 1: position i is byte s[i], since s[0] is the marker.
bool IsInBounds(xCharstringValue s, std::int32_t i) { return i >= 1 && i <= LengthOf(s); }

// First or Last: the character at position, after the empty-string report.
char EndCharacter(xCharstringValue s, bool last, const char* operatorText)
{
    const std::int32_t length = LengthOf(s);
    char c = '\0';
    if (length == 0)
        ReportOperatorError(operatorText, kLengthZero);
    else
        c = s[last ? length : 1];
    // Freed after the character is read.
    FreeIfTemporary(s);
    return c;
}

// The SubString checks in their order; null when the arguments are sound.
const char* SubStringFault(std::int32_t length, std::int32_t start, std::int32_t len)
{
    if (length == 0) return kLengthZero;
    if (start <= 0) return "Start is less than or equal to zero.";
    if (len < 0) return "SubLength is less than zero.";
    // Summed wide so that values near the Integer limit cannot wrap. For length 5 and start 3, len
    // 3 ends at position 5 and passes, while len 4 ends at 6 and fails.
    if (len > 0 && std::int64_t{start} + len - 1 > length)
        return "Start + Substring length is greater than string length.";
    return nullptr;
}

}  // namespace

xCharstringValue MkString(char ch)
{
    // NUL ends the text, so a string holding it would read as empty.
    if (ch == '\0') {
        ReportOperatorError("MkString in sort Charstring", "Character NUL not allowed.");
        return nullptr;
    }
    return NewTemporary(&ch, 1);
}

char* ModifyCharstring(xCharstringValue* variable, std::int32_t i)
{
    // A store into an empty string has no character to land on; it goes to a place nobody reads.
    static char scratch[2];
    xCharstringValue s = *variable;
    // s + i is position i.
    if (IsInBounds(s, i)) return s + i;
    ReportOperatorError("Modify! in sort Charstring", kIndexOutOfBounds);
    // A non-empty string takes the store at its first character.
    if (LengthOf(s) > 0) return s + 1;
    // Both bytes are set to NUL on each call, so the scratch reads as an empty text.
    scratch[0] = scratch[1] = '\0';
    return scratch;
}

char ExtractCharstring(xCharstringValue s, std::int32_t i)
{
    char c = '\0';
    if (IsInBounds(s, i))
        c = s[i];
    else
        ReportOperatorError("Extract! in sort Charstring", kIndexOutOfBounds);
    // The operand is freed on both paths.
    FreeIfTemporary(s);
    return c;
}

xCharstringValue ConcatCharstring(xCharstringValue a, xCharstringValue b)
{
    // Null is the empty string, so the result is the other operand.
    if (a == nullptr || b == nullptr) {
        xCharstringValue other = a == nullptr ? b : a;
        // A temporary operand is handed on as the result. A held one is copied so that the result
        // is a temporary.
        if (other == nullptr || IsTemporary(other)) return other;
        return NewTemporary(other + 1, static_cast<std::size_t>(LengthOf(other)));
    }
    const std::size_t lengthA = static_cast<std::size_t>(LengthOf(a));
    const std::size_t lengthB = static_cast<std::size_t>(LengthOf(b));
    // Room for the marker, both texts and the zero-filled terminator.
    auto* block = static_cast<char*>(AllocZeroed(lengthA + lengthB + 2));
    block[0] = xTemporaryMarker;
    std::memcpy(block + 1, a + 1, lengthA);
    std::memcpy(block + 1 + lengthA, b + 1, lengthB);
    // When a and b are the same temporary, it is freed once, through a.
    if (a != b) FreeIfTemporary(b);
    FreeIfTemporary(a);
    return block;
}

char FirstCharstring(xCharstringValue s) { return EndCharacter(s, false, "First in sort Charstring"); }

char LastCharstring(xCharstringValue s) { return EndCharacter(s, true, "Last in sort Charstring"); }

std::int32_t CharstringLength(xCharstringValue s)
{
    // The length is taken before the operand may be freed.
    const std::int32_t length = LengthOf(s);
    FreeIfTemporary(s);
    return length;
}

xCharstringValue SubString(xCharstringValue s, std::int32_t start, std::int32_t len)
{
    xCharstringValue result = nullptr;
    // Only a sound range reaches the copy, where s + start is position start.
    if (const char* fault = SubStringFault(LengthOf(s), start, len))
        ReportOperatorError(kSubStringText, fault);
    else
        result = NewTemporary(s + start, static_cast<std::size_t>(len));
    FreeIfTemporary(s);
    return result;
}

void AssignCharstring(xCharstringValue* variable, xCharstringValue value, xAssignFlags flags)
{
    // With xAssignFreeOld, when the variable already holds value, the generic assignment is given
    // the variable as both target and source.
    if ((flags & xAssignFreeOld) != 0 && *variable == value)
        AssignValueWithFlags(variable, variable, flags, &xCharstringDescriptor);
    else
        AssignByValue(variable, value, flags, &xCharstringDescriptor);
}

bool IsCharstringEqual(xCharstringValue a, xCharstringValue b)
{
    // One temporary passed as both operands is freed once.
    if (a == b && IsTemporary(a)) {
        FreeAndClear(a);
        return true;
    }
    // Otherwise the generic equality compares the two texts through the Charstring descriptor.
    return IsValueEqual(&a, &b, &xCharstringDescriptor);
}
