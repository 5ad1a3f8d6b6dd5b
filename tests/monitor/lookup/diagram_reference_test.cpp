// Tests of diagram references: the parser's forms and refusals, the search of the symbol tree, and the reader.
#include "unit_tree_fixture.h"

#include "monitor/lookup/diagram_reference.h"
#include "runtime/notation/lexer.h"

#include <memory>
#include <string>

namespace {

using ParseReferenceTest = TerminalTest;

// result is 1 when accepted and 0 when refused; path, symbol and line are compared only on
// acceptance.
struct ParseCase {
    const char* text;
    int result;
    const char* path;
    int symbol;
    int line;
    const char* cause;  // the line after "Illegal ZYT reference: <text>\n"; null when accepted
};

constexpr ParseCase kParseCases[] = {
    {"12", 1, "", 12, 0, nullptr},
    {"12-", 1, "", 12, 0, nullptr},
    {"12x", 0, "", 0, 0, "Illegal character 'x' in symbol number\n"},
    {"#zytref(sdl,C:\\a.spr(1),7(10,10),3,1)", 1, "C:\\a.spr", 7, 3, nullptr},
    {"#ZYTREF(SDL,C:\\a.spr(1),7(10,10),3)", 1, "C:\\a.spr", 7, 3, nullptr},
    {"#ZYTREF(SDL,C:\\a.spr(1),7(10,10),3", 0, "", 0, 0, "End of string found before line number was complete\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1),7)", 1, "C:\\a.spr", 7, 0, nullptr},
    {"#ZYTREF(SDL,C:\\temp\\ProducerOf9.spr,4,1,9)", 1, "C:\\temp\\ProducerOf9.spr", 4, 1, nullptr},
    {"#ZYTREF(SDL,C:\\a.spr)", 0, "", 0, 0, "Ending ) or end of string found before symbol number was found\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1", 0, "", 0, 0, "End of string found before symbol number was found\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1),,3)", 0, "", 0, 0, "Symbol number not found\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1),7", 0, "", 0, 0, "End of string found before symbol number was complete\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1),7x)", 0, "", 0, 0, "Illegal character 'x' in symbol number\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1),7(10,10", 0, "", 0, 0, "End of string found before line number was found\n"},
    {"#ZYTREF(SDL,C:\\a.spr(1),7(10,10),3;1)", 0, "", 0, 0, "Illegal character ';' in line number\n"},
    {"#ZYTREF(TEXT,C:\\f.pr,40)", 1, "C:\\f.pr", 40, 0, nullptr},
    {"#ZYTREF(text,C:\\f.pr)", 0, "", 0, 0, "Ending ) or end of string found before line number was found\n"},
    {"#ZYTREF(TEXT,C:\\f.pr,)", 0, "", 0, 0, "Line number not found\n"},
    {"#ZYTREF(TEXT,C:\\f.pr,40", 0, "", 0, 0, "End of string found before line number was complete\n"},
    {"#ZYTREF(Y3,abc|pos(12)", 1, "abc\")", 0, 12, nullptr},
    {"#ZYTREF(y3,abc)", 1, "abc)", 0, 0, nullptr},
    {"#ZYTREF(Y3,abc|PoX(4)", 1, "abc\")", 0, 0, nullptr},
    {"#ZYTREF(PR,x)", 0, "", 0, 0, "Reference type: PR  not recognized\n"},
    {"ZYTREF(SDL,a,1,1)", 0, "", 0, 0, "ZYT reference should start with #ZYTREF(\n"},
    {"#ZYT", 0, "", 0, 0, "ZYT reference should start with #ZYTREF(\n"},
    {"99999999999", 0, "", 0, 0, "Symbol number too large\n"},
    {"#ZYTREF(SDL,a,1,99999999999)", 0, "", 0, 0, "Line number too large\n"},
};

// Only the console text added by this parse is compared. A refusal prints the fixed header and
// then its cause, while an acceptance prints nothing.
TEST_F(ParseReferenceTest, EachFormParsesOrIsRefusedWithItsCause)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = Console().size();
        ParsedReference parsed{};
        ASSERT_EQ(ParseSymbolReference(c.text, &parsed), c.result);
        const std::string printed = Console().substr(before);
        if (c.cause == nullptr) {
            EXPECT_EQ(printed, "");
            EXPECT_STREQ(parsed.path, c.path);
            EXPECT_EQ(parsed.symbol, c.symbol);
            EXPECT_EQ(parsed.line, c.line);
        } else {
            EXPECT_EQ(printed, std::string("Illegal ZYT reference: ") + c.text + "\n" + c.cause);
        }
    }
}

// Unlike the other refusals, empty or null text prints no header.
TEST_F(ParseReferenceTest, EmptyTextIsRefusedSilently)
{
    ParsedReference parsed{};
    EXPECT_EQ(ParseSymbolReference("", &parsed), 0);
    EXPECT_EQ(ParseSymbolReference(nullptr, &parsed), 0);
    EXPECT_EQ(Console(), "");
}

// The path and kind fields hold 255 characters: longer texts never write past them.
TEST_F(ParseReferenceTest, OverlongPathsAreRefusedOrCutNeverOverrun)
{
    const std::string longPath(300, 'a');
    ParsedReference parsed{};
    EXPECT_EQ(ParseSymbolReference(("#ZYTREF(SDL," + longPath + ",4,1)").c_str(), &parsed), 0);
    EXPECT_NE(Console().find("File name longer than 255 characters\n"), std::string::npos);
    EXPECT_EQ(ParseSymbolReference(("#ZYTREF(TEXT," + longPath + ",4)").c_str(), &parsed), 0);

    EXPECT_EQ(ParseSymbolReference(("#ZYTREF(Y3," + longPath + "|pos(7)").c_str(), &parsed), 1);
    EXPECT_EQ(std::string(parsed.path), longPath.substr(0, kReferencePathSize - 1));
    EXPECT_EQ(parsed.line, 7);

    EXPECT_EQ(ParseSymbolReference(("#ZYTREF(" + longPath + ",1)").c_str(), &parsed), 0);
    EXPECT_NE(Console().find("Reference type: " + longPath.substr(0, kReferencePathSize - 1) + "  not"),
              std::string::npos);
}

using FindReferenceTest = UnitTreeTest;

struct FindCase {
    const char* path;
    int symbol;
    int line;
    const char* unit;  // null: not found
    int index;
};

TEST_F(FindReferenceTest, FileAndLinePinTheSymbolAndInheritingProcessesAreSkipped)
{
    const FindCase cases[] = {
        {"C:\\d\\P.spr", 12, 3, "P", 4},
        {"C:\\d\\P.spr", 12, 2, "P", 3},
        {"C:\\d\\Proc.spr", 12, 0, "Proc", 1},
        {"", 31, 0, "PT", 1},                 // PI inherits from PT and comes first, but holds no symbols of its own
        {"c:\\d\\p.spr", 14, 0, nullptr, 0},  // paths compare with their case
        {"", 99, 0, nullptr, 0},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.symbol));
        xSymbolNode* unit = nullptr;
        std::int32_t index = -1;
        // The search starts at the symbol-table root, so it covers the whole tree; found must be 1
        // exactly when a unit is expected.
        const int found = FindSymbolByReference(&SymbolTableRoot.head, c.path, c.symbol, c.line, &unit, &index);
        ASSERT_EQ(found, c.unit != nullptr);
        if (c.unit == nullptr) continue;
        EXPECT_STREQ(unit->name, c.unit);
        EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(Console(), "");
}

// A bare 12 with no path or line matches several symbols in P. The first, index 2, is returned,
// and a note is printed for each other match.
TEST_F(FindReferenceTest, BareNumberTakesTheFirstLineOfATaskAndNotesTheOthers)
{
    xSymbolNode* unit = nullptr;
    std::int32_t index = -1;
    ASSERT_EQ(FindSymbolByReference(&SymbolTableRoot.head, "", 12, 0, &unit, &index), 1);
    EXPECT_EQ(unit, &process_.head);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Console(),
              "\nNOTE! Found another symbol (TASK) matching the ZYT reference\n"
              "\nNOTE! Found another symbol (SET) matching the ZYT reference\n");
}

// next shows how much of the line the reader consumed.
struct ReadCase {
    const char* input;
    int result;
    int index;         // of P's symbols, when found
    const char* text;  // the reference as the buffer keeps it
    const char* output;
    const char* next;  // the next token left in the input ("" for the line end)
};

// Trailing text stays unread, and a line mismatch falls back to searching without the line. A
// leading empty line prompts for the reference. "14-" stops at the minus, and "[" returns 0 with
// an empty buffer and nothing printed.
TEST_F(FindReferenceTest, ReaderTakesOneReferenceFromTheLine)
{
    const ReadCase cases[] = {
        {"#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1) 5\n", 1, 6, "#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1)", "", "5"},
        {"#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),9,1)\n", 1, 6, "#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),9,1)",
         "\nNo symbol with given ZYT reference was found (line mismatch),\n"
         "a symbol was found when linenumber was removed.\n",
         ""},
        {"#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1\n", 0, 0, "#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1",
         "Mismatch of parentheses in ZYT reference\n", ""},
        {"14-\n", 1, 6, "14", "", "-"},
        {"14 -\n", 1, 6, "14", "", "-"},
        {"14 7\n", 1, 6, "14", "", "7"},  // a bare number ends at white space: a value may follow it
        {"\n14\n", 1, 6, "14", "ZYT reference : ", ""},
        {"99\n", 0, 0, "99", "No symbol with given ZYT reference was found\n", ""},
        {"#ZYTREF(PR,x)\n", 0, 0, "#ZYTREF(PR,x)",
         "Illegal ZYT reference: #ZYTREF(PR,x)\nReference type: PR  not recognized\n", ""},
        {"[\n", 0, 0, "", "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.input);
        TypeInput(c.input);
        const std::size_t before = Console().size();
        auto text = std::make_unique<char[]>(kTokenTextSize);
        xSymbolNode* unit = nullptr;
        std::int32_t index = -1;
        ASSERT_EQ(ReadSymbolReference(text.get(), &unit, &index), c.result);
        EXPECT_STREQ(text.get(), c.text);
        EXPECT_EQ(Console().substr(before), c.output);
        if (c.result == 1) {
            EXPECT_EQ(unit, &process_.head);
            EXPECT_EQ(index, c.index);
        }
        char next[kTokenTextSize];
        // ReadToken returns xTokenMinus for "-", so that token is compared as the literal "-"
        // rather than as the token text.
        const xToken token = ReadToken(next);
        if (c.next[0] == '\0')
            EXPECT_EQ(token, xTokenEndOfLine);
        else
            EXPECT_STREQ(token == xTokenMinus ? "-" : next, c.next);
        // Resetting the input and closing the stream lets the next case's TypeInput start from an
        // empty line.
        ResetCommandInput();
        std::fclose(standardInput_);
        standardInput_ = nullptr;
    }
}

// Global because the converter below must be captureless to convert to a plain function.
int gConvertedDirection = -1;

TEST_F(FindReferenceTest, ReaderConvertsTheToolsDirectoryBeforeSearching)
{
    // Unary + turns the captureless lambda into a function pointer. Only paths starting with D:\x
    // are rewritten, e.g. D:\x\P.spr becomes C:\d\P.spr, which the tree holds, giving index 6.
    DiagramReferenceLinks.convertReferencePath = +[](int direction, const std::string& path) {
        gConvertedDirection = direction;
        return path.rfind("D:\\x", 0) == 0 ? "C:\\d" + path.substr(4) : path;
    };
    TypeInput("#ZYTREF(SDL,D:\\x\\P.spr(1),14(1,1),1,1)\n");
    auto text = std::make_unique<char[]>(kTokenTextSize);
    xSymbolNode* unit = nullptr;
    std::int32_t index = -1;
    const int found = ReadSymbolReference(text.get(), &unit, &index);
    // The links are reset before any ASSERT, which returns early on failure, so later tests never
    // inherit the converter.
    ResetDiagramReferenceLinks();
    ASSERT_EQ(found, 1);
    EXPECT_EQ(gConvertedDirection, 1);
    EXPECT_EQ(index, 6);
    // The buffer keeps the reference as typed, as breakpoints store it.
    EXPECT_STREQ(text.get(), "#ZYTREF(SDL,D:\\x\\P.spr(1),14(1,1),1,1)");
}

}  // namespace
