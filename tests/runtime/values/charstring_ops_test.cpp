// Charstring operators: results, reports, and which operands are freed or handed back.
#include "runtime/values/charstring_ops.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/host/host.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

// Each helper below ends by leaving the capture restarted, so every check reads only the output of
// the calls made since the previous check.
class CharstringOps : public ValueTest {
protected:
    // The message line of the report printed since the last call; "" when none.
    std::string TakeMessage(const char* operatorText)
    {
        // Reading, ending, resetting and restarting run in this order so the next operator starts
        // with an empty capture and reset kernel state.
        const std::string printed = Printed();
        EndCapture();
        ResetKernelGlobals();
        StartCapture();
        const std::string head = std::string("  ") + operatorText + "\n  ";
        const std::size_t at = printed.find(head);
        // If something was printed but the operator header is missing, the whole output is
        // returned behind a prefix, so the mismatch shows in the failure message. If nothing was
        // printed, the result is "", which matches the cases that expect no report.
        if (at == std::string::npos) return printed.empty() ? "" : "unexpected report: " + printed;
        const std::size_t start = at + head.size();
        // The message runs up to the next newline. For example, "  First in sort Charstring\n
        // Charstring length is zero.\n" yields "Charstring length is zero.".
        return printed.substr(start, printed.find('\n', start) - start);
    }
    // Reads the text before freeing it, so each operator result is checked and released in one
    // call.
    static std::string Take(xCharstringValue s)
    {
        const std::string text = TextOf(s);
        // The first byte of a non-null Charstring carries its marker, and an operator result must
        // carry the temporary one.
        EXPECT_TRUE(s == nullptr || s[0] == xTemporaryMarker) << "a result is a temporary";
        FreeAndClear(s);
        return text;
    }
};

TEST_F(CharstringOps, SubString)
{
    // Start is 1-based, so "abc" from 2 for 2 gives "bc". Start 4 with length 0 gives "" without a
    // report. The INT32_MAX case makes start + length exceed the Integer range, and it must still
    // report.
    struct Case {
        const char* s;
        std::int32_t start;
        std::int32_t len;
        const char* result;
        const char* message;
    } const cases[] = {
        {"abc", 2, 2, "bc", ""},
        {"abc", 1, 3, "abc", ""},
        {"abc", 3, 2, "", "Start + Substring length is greater than string length."},
        {"abc", 4, 0, "", ""},
        {"abc", 0, 1, "", "Start is less than or equal to zero."},
        {"abc", 1, -1, "", "SubLength is less than zero."},
        {"", 1, 1, "", "Charstring length is zero."},
        {"abc", 2, INT32_MAX, "", "Start + Substring length is greater than string length."},
    };
    for (const Case& c : cases) {
        for (bool temporary : {false, true}) {
            // The empty string is passed as nullptr, as CharstringLength(nullptr) being 0 in the
            // next test shows. Every other case runs once with a held operand and once with a
            // temporary one.
            xCharstringValue s = *c.s == '\0' ? nullptr : temporary ? TemporaryText(c.s) : HeldText(c.s);
            EXPECT_EQ(Take(SubString(s, c.start, c.len)), c.result) << c.s << " " << c.start << " " << c.len;
            EXPECT_EQ(TakeMessage("SubString in sort Charstring"), c.message) << c.s << " " << c.start;
            if (!temporary) FreeAndClear(s);  // a held operand stays; a temporary one was freed (ASan checks both)
        }
    }
}

// Extract! indexes from 1. Index 0 and index length + 1 both give '\0' with the same report.
TEST_F(CharstringOps, ExtractFirstLast)
{
    xCharstringValue abc = HeldText("abc");
    struct Case {
        std::int32_t i;
        char result;
        const char* message;
    } const cases[] = {{3, 'c', ""},
                       {1, 'a', ""},
                       {0, '\0', "Index out of bounds."},
                       {4, '\0', "Index out of bounds."}};
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractCharstring(abc, c.i), c.result) << c.i;
        EXPECT_EQ(TakeMessage("Extract! in sort Charstring"), c.message) << c.i;
    }
    // The temporary operands on this line and on the LastCharstring line are never freed by the
    // test itself.
    EXPECT_EQ(ExtractCharstring(TemporaryText("xyz"), 2), 'y');
    EXPECT_EQ(FirstCharstring(abc), 'a');
    EXPECT_EQ(LastCharstring(TemporaryText("abc")), 'c');
    // A null string has no first or last character, so both operators report and give '\0'.
    EXPECT_EQ(FirstCharstring(nullptr), '\0');
    EXPECT_EQ(TakeMessage("First in sort Charstring"), "Charstring length is zero.");
    EXPECT_EQ(LastCharstring(nullptr), '\0');
    EXPECT_EQ(TakeMessage("Last in sort Charstring"), "Charstring length is zero.");
    EXPECT_EQ(CharstringLength(abc), 3);
    EXPECT_EQ(CharstringLength(nullptr), 0);
    FreeAndClear(abc);
}

TEST_F(CharstringOps, ConcatenationHandsBackATemporaryOperand)
{
    xCharstringValue temporary = TemporaryText("ab");
    // With the other operand null, a temporary operand comes back as the same pointer, in either
    // position.
    EXPECT_EQ(ConcatCharstring(temporary, nullptr), temporary) << "no copy of a temporary";
    EXPECT_EQ(ConcatCharstring(nullptr, temporary), temporary);
    xCharstringValue held = HeldText("ab");
    // A held operand is not handed out as the result; a new string with the same text is.
    xCharstringValue copy = ConcatCharstring(held, nullptr);
    EXPECT_NE(copy, held) << "a held operand is copied";
    EXPECT_EQ(Take(copy), "ab");
    // Two empty operands give the empty result, nullptr, with nothing allocated.
    EXPECT_EQ(ConcatCharstring(nullptr, nullptr), nullptr);
    EXPECT_EQ(Take(ConcatCharstring(held, temporary)), "abab");  // frees the temporary
    EXPECT_EQ(Take(ConcatCharstring(TemporaryText("x"), TemporaryText("yz"))), "xyz");
    // A string concatenated with itself: a held one stays, a temporary one is freed once (ASan checks both).
    EXPECT_EQ(Take(ConcatCharstring(held, held)), "abab");
    xCharstringValue twice = TemporaryText("xy");
    EXPECT_EQ(Take(ConcatCharstring(twice, twice)), "xyxy");
    // After serving as an operand three times, the held string still has its text.
    EXPECT_EQ(TextOf(held), "ab");
    FreeAndClear(held);
}

TEST_F(CharstringOps, MkStringAndModify)
{
    // A one-character string is built; NUL is refused with a report and a null result.
    EXPECT_EQ(Take(MkString('q')), "q");
    EXPECT_EQ(MkString('\0'), nullptr);
    EXPECT_EQ(TakeMessage("MkString in sort Charstring"), "Character NUL not allowed.");

    // ModifyCharstring returns a writable place for a 1-based index; the test stores through it.
    xCharstringValue s = HeldText("abc");
    *ModifyCharstring(&s, 2) = 'X';
    EXPECT_EQ(TextOf(s), "aXc");
    *ModifyCharstring(&s, 9) = 'Y';
    // Index 9 of a three-character string still yields a place to write, and it also prints this
    // report.
    EXPECT_EQ(TakeMessage("Modify! in sort Charstring"), "Index out of bounds.");
    EXPECT_EQ(TextOf(s), "YXc") << "an index out of bounds lands on the first character";
    // A null variable is the empty string, so Modify! has no character of its own to give.
    xCharstringValue empty = nullptr;
    *ModifyCharstring(&empty, 1) = 'Z';
    EXPECT_EQ(TakeMessage("Modify! in sort Charstring"), "Index out of bounds.");
    EXPECT_EQ(empty, nullptr) << "the store into an empty string is lost";
    FreeAndClear(s);
}

TEST_F(CharstringOps, AssignmentAndEquality)
{
    xCharstringValue variable = nullptr;
    // A temporary assigned with xAssignMarkHeld keeps its text, and its marker becomes the held
    // one.
    AssignCharstring(&variable, TemporaryText("abc"), xAssignMarkHeld);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable[0], xHeldMarker);
    EXPECT_EQ(TextOf(variable), "abc");
    // The old value and the new one are the same string here, so freeing the old one must not take
    // the new one with it.
    AssignCharstring(&variable, variable, xAssignFreeOld | xAssignMarkHeld);
    EXPECT_EQ(TextOf(variable), "abc") << "assigning the variable's own string keeps it";
    // The temporary right operand is not freed by the test. A non-empty variable is unequal to the
    // null empty string.
    EXPECT_TRUE(IsCharstringEqual(variable, TemporaryText("abc")));
    EXPECT_FALSE(IsCharstringEqual(variable, nullptr));
    xCharstringValue same = TemporaryText("t");
    EXPECT_TRUE(IsCharstringEqual(same, same)) << "one temporary in both places is freed once";
    FreeAndClear(variable);
}

}  // namespace
