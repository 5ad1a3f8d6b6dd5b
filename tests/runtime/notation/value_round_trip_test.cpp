// What the value writer prints reads back to an equal value: every sort kind in every notation and
// Integer output mode.
#include "reader_fixture.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/kernel/time_values.h"
#include "runtime/values/general_array.h"
#include "runtime/values/value_ops.h"

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using namespace fixture;

// Builds a machine-level sort with only a kind, a size and a name, so the reader's rule for the
// kind applies.
constexpr xSortDescriptor Machine(xSortKind kind, std::size_t size, const char* name)
{
    return xSortDescriptor{kind, 0, static_cast<std::int32_t>(size), nullptr, name, nullptr, nullptr};
}

// The sizes come from fixed-width types, so each Holding value below fills exactly its sort's
// size.
const xSortDescriptor shortIntSort = Machine(xPredefShortInt, sizeof(std::int16_t), "ShortInt");
const xSortDescriptor unsignedShortSort = Machine(xPredefUnsignedShortInt, sizeof(std::uint16_t), "UnsignedShortInt");
const xSortDescriptor unsignedIntSort = Machine(xPredefUnsignedInt, sizeof(std::uint32_t), "UnsignedInt");
const xSortDescriptor longIntSort = Machine(xPredefLongInt, sizeof(std::int32_t), "LongInt");
const xSortDescriptor unsignedLongSort = Machine(xPredefUnsignedLongInt, sizeof(std::uint32_t), "UnsignedLongInt");
const xSortDescriptor floatSort = Machine(xPredefFloat, sizeof(float), "Float");

// Copies the bytes of v into the value area. T must match the sort's size, or the copy either
// leaves bytes unset or runs into the guard.
template <typename T>
std::function<void(void*)> Holding(T v)
{
    return [v](void* value) { std::memcpy(value, &v, sizeof v); };
}

// The pointer to a string literal is captured, so it stays valid whenever the maker runs.
std::function<void(void*)> Text(const char* text)
{
    return [text](void* value) { *static_cast<xCharstringValue*>(value) = HeldText(text); };
}

// Builds a Bit_String or Octet_String value from allocated data, with one byte per bit or per
// octet.
std::function<void(void*)> Bytes(std::vector<unsigned char> bytes)
{
    return [bytes](void* value) {
        auto* b = static_cast<xBitStringValue*>(value);
        b->length = static_cast<std::int32_t>(bytes.size());
        b->isHeld = 1;
        b->data = static_cast<unsigned char*>(AllocZeroed(bytes.size()));
        std::memcpy(b->data, bytes.data(), bytes.size());
    };
}

// A list value made by MakeValue from Integer members.
std::function<void(void*)> Integers(const xSortDescriptor* sort, std::vector<std::int32_t> members)
{
    // The members are copied into cells on each call, so the pointers passed to MakeValue point at
    // live Integers. The null terminator is counted in the argument count.
    return [sort, members](void* value) {
        std::vector<std::int32_t> cells = members;
        std::vector<void*> arguments;
        for (std::int32_t& cell : cells)
            arguments.push_back(&cell);
        arguments.push_back(nullptr);
        MakeValue(value, sort, xMakeArguments{arguments.data(), static_cast<int>(arguments.size())});
    };
}

// A list value made by MakeValue from Charstring members (passed as the values themselves).
std::function<void(void*)> Texts(const xSortDescriptor* sort, std::vector<const char*> members)
{
    return [sort, members](void* value) {
        std::vector<xCharstringValue> texts;
        for (const char* m : members)
            texts.push_back(HeldText(m));
        // Each xCharstringValue itself is passed as an argument, not a pointer to it.
        std::vector<void*> arguments(texts.begin(), texts.end());
        arguments.push_back(nullptr);
        MakeValue(value, sort, xMakeArguments{arguments.data(), static_cast<int>(arguments.size())});
        for (xCharstringValue& t : texts)
            FreeAndClear(t);
    };
}

// The component note is never set and stays zeroed by Area. countPresent marks the optional count
// as present.
void MakeRecord(void* value)
{
    auto* r = static_cast<FxRecord*>(value);
    r->name = HeldText("n");
    r->count = -3;
    r->countPresent = 1;
    r->level = 9;
}

void MakeBits(void* value)
{
    auto* b = static_cast<FxBits*>(value);
    b->first = 1;
    // The byte packs 5 into its three low bits and 20 above them: 5 + 160 = 165.
    b->bits = static_cast<unsigned char>(5 | (20 << 3));
    b->last = -2;
}

// The members 3 and 39.
void MakePowerSet(void* value)
{
    auto* set = static_cast<FxPowerSet*>(value);
    set->words[0] = 1u << 3;
    // Each word holds 32 members, so bit 7 of word 1 is member 32 + 7 = 39.
    set->words[1] = 1u << 7;
}

void MakeUnion(void* value)
{
    auto* u = static_cast<FxUnion*>(value);
    // Tag 1 selects the text alternative.
    u->tag = 1;
    u->alternative.text = HeldText("u");
}

void MakeIntegerArray(void* value)
{
    auto* a = static_cast<FxIntegerArray*>(value);
    // Elements are -5, -4, -1, 4 and so on up to 76. Negative elements test the sign in every
    // Integer mode.
    for (int i = 0; i < 10; ++i)
        a->elements[i] = i * i - 5;
}

void MakeTextLString(void* value)
{
    auto* s = static_cast<FxLString*>(value);
    s->length = 2;
    s->elements[0] = HeldText("p");
    s->elements[1] = HeldText("q");
}

void MakeGeneralArray(void* value)
{
    auto* g = static_cast<FxGeneralArray*>(value);
    g->isHeld = 1;
    g->defaultValue = HeldText("d");
    for (std::int32_t key : {3, -7}) {
        std::int32_t index = key;
        // Gets the component for the index 3 or -7. The text it held before is released and then
        // replaced with "c" for 3 or "m" for -7; every other index keeps the default "d".
        auto* component = static_cast<xCharstringValue*>(ModifyGeneralArray(value, &index, &fxGeneralArraySort.head));
        FreeAndClear(*component);
        *component = HeldText(key == 3 ? "c" : "m");
    }
}

// An Own chain of three links.
void MakeOwnChain(void* value)
{
    xRefValue next = nullptr;
    // Links are built from the tail, so the value points at payload 1 labelled "first", followed
    // by 2 and then 3.
    for (std::int32_t payload : {3, 2, 1}) {
        auto* link = static_cast<FxLink*>(AllocateOwnData(&fxOwnLinkSort.head));
        link->next = next;
        link->payload = payload;
        link->label = HeldText(payload == 1 ? "first" : "later");
        next = link;
    }
    *static_cast<xRefValue*>(value) = next;
}

struct RoundTripCase {
    const char* title;
    const xSortDescriptor* sort;
    std::function<void(void*)> make;
    // False where the notation keeps less than the value (four decimals of a time): the texts must agree.
    bool exact = true;
};

// Each maker fills a zeroed area. The two "last nanosecond" cases are not exact, because their
// written text keeps fewer decimals than the value holds.
const RoundTripCase kCases[] = {
    {"negative integer", &xIntegerDescriptor, Holding<std::int32_t>(-17)},
    {"smallest integer", &xIntegerDescriptor, Holding<std::int32_t>(INT32_MIN)},
    {"largest integer", &xIntegerDescriptor, Holding<std::int32_t>(INT32_MAX)},
    {"integer 255", &xIntegerDescriptor, Holding<std::int32_t>(255)},
    {"integer zero", &xIntegerDescriptor, Holding<std::int32_t>(0)},
    {"largest natural", &xNaturalDescriptor, Holding<std::int32_t>(INT32_MAX)},
    {"short int", &shortIntSort, Holding<std::int16_t>(INT16_MIN)},
    {"unsigned short", &unsignedShortSort, Holding<std::uint16_t>(UINT16_MAX)},
    {"unsigned int", &unsignedIntSort, Holding<std::uint32_t>(UINT32_MAX)},
    {"smallest long int", &longIntSort, Holding<std::int32_t>(INT32_MIN)},
    {"largest long int", &longIntSort, Holding<std::int32_t>(INT32_MAX)},
    {"largest unsigned long", &unsignedLongSort, Holding<std::uint32_t>(UINT32_MAX)},
    {"real", &xRealDescriptor, Holding<double>(-0.25), false},
    {"float", &floatSort, Holding<float>(2.5f), false},
    {"boolean", &xBooleanDescriptor, Holding<std::int32_t>(1)},
    {"character", &xCharacterDescriptor, Holding<unsigned char>('a')},
    {"control character", &xCharacterDescriptor, Holding<unsigned char>(10)},
    {"quote character", &xCharacterDescriptor, Holding<unsigned char>('\'')},
    {"largest time", &xTimeDescriptor, Holding<xTime>(xMaxTime)},
    {"last nanosecond of the largest time", &xTimeDescriptor, Holding<xTime>({INT32_MAX, 999999999}), false},
    {"duration", &xDurationDescriptor, Holding<xTime>({12, 500000000})},
    {"negative duration", &xDurationDescriptor, Holding<xTime>({-90, -500000000})},
    {"smallest duration", &xDurationDescriptor, Holding<xTime>({INT32_MIN, 0})},
    {"last nanosecond of the smallest duration", &xDurationDescriptor, Holding<xTime>({INT32_MIN, -999999999}), false},
    {"null pid", &xPIdDescriptor, [](void* value) { static_cast<xPId*>(value)->local = nullptr; }},
    {"charstring", &xCharstringDescriptor, Text("it's\nx")},
    {"empty charstring", &xCharstringDescriptor, Holding<xCharstringValue>(nullptr)},
    {"ia5string", &xIA5StringDescriptor, Text("abc")},
    {"numeric string", &xNumericStringDescriptor, Text("123")},
    {"printable string", &xPrintableStringDescriptor, Text("Ab1")},
    {"visible string", &xVisibleStringDescriptor, Text("v w")},
    {"bit", &xBitDescriptor, Holding<unsigned char>(1)},
    {"bit string", &xBitStringDescriptor, Bytes({1, 0, 1})},
    {"octet", &xOctetDescriptor, Holding<unsigned char>(0x1F)},
    {"octet string", &xOctetStringDescriptor, Bytes({0xAB, 0x0C})},
    {"null", &xNullDescriptor, Holding<std::int32_t>(0)},
    {"object identifier", &xObjectIdentifierDescriptor.head, Integers(&xObjectIdentifierDescriptor.head, {1, 2, 3})},
    {"enumeration", &fxColorSort.head, Holding<std::int32_t>(green)},
    {"struct with optional components", &fxRecordSort.head, MakeRecord},
    {"struct with bit fields", &fxBitsSort.head, MakeBits},
    {"union", &fxUnionSort.head, MakeUnion},
    {"bit powerset", &fxPowerSetSort.head, MakePowerSet},
    {"list powerset", &fxIntegerSetSort.head, Integers(&fxIntegerSetSort.head, {5, -1, 7})},
    {"bag", &fxTextBagSort.head, Texts(&fxTextBagSort.head, {"a", "b", "a"})},
    {"string", &fxTextStringSort.head, Texts(&fxTextStringSort.head, {"x", "y"})},
    {"empty string", &fxIntegerStringSort.head, Integers(&fxIntegerStringSort.head, {})},
    {"bounded string", &fxTextLStringSort.head, MakeTextLString},
    {"array", &fxIntegerArraySort.head, MakeIntegerArray},
    {"general array", &fxGeneralArraySort.head, MakeGeneralArray},
    {"own chain", &fxOwnLinkSort.head, MakeOwnChain},
    {"null own", &fxOwnLinkSort.head, Holding<xRefValue>(nullptr)},
};

struct WrittenNotation {
    const char* name;
    int asn1;
    int testTool;
};
// Test-tool notation is tried with asn1 set to 0 only.
constexpr WrittenNotation kNotations[] = {{"SDL", 0, 0}, {"ASN.1", 1, 0}, {"test tool", 0, 1}};

struct IntegerMode {
    const char* output;
    const char* input;
};
// Hex and octal output need "%i" input, which takes the 0x and leading-0 prefixes back as hex and
// octal.
constexpr IntegerMode kIntegerModes[] = {{"%d", "%d"}, {"%#x", "%i"}, {"%#o", "%i"}};

// How the text is written and read: as the monitor shows and takes a value with Detailed-Exa-Var, and as a
// state file holds it with Detailed-Exa-Var off (the start-up setting).
struct WritingSetting {
    const char* name;
    int detailedExaVar;
    int stateFile;
};
constexpr WritingSetting kSettings[] = {{"Detailed-Exa-Var", 1, 0}, {"state file, Detailed-Exa-Var off", 0, 1}};

// Bytes after the value: the reader must not write past its sort's size.
constexpr std::size_t kGuard = 16;
// Any guard byte that no longer holds this pattern shows a write past the sort's size.
constexpr unsigned char kGuardByte = 0xA5;

class RoundTrip : public ReaderTest, public ::testing::WithParamInterface<RoundTripCase> {
protected:
    std::vector<unsigned char> Area(const xSortDescriptor* sort)
    {
        // The vector is zeroed, so makers that set only some fields leave the rest as 0.
        std::vector<unsigned char> area(static_cast<std::size_t>(sort->size) + kGuard, 0);
        std::memset(area.data() + sort->size, kGuardByte, kGuard);
        return area;
    }
    // The text of the value; a state file keeps its list of written references over the file.
    std::string WriteIn(const WritingSetting& setting, void* value, const xSortDescriptor* sort)
    {
        // The state-save flag is set only around the write and is cleared before the written
        // references are freed.
        MonitorSettings.stateSaveActive = setting.stateFile;
        std::string text = Text(value, sort);
        MonitorSettings.stateSaveActive = 0;
        FreeWrittenRefs();
        return text;
    }
    // A state file is read in restore mode, which keeps the references read until the file's end.
    int ReadIn(const WritingSetting& setting, const std::string& text, void* value, const xSortDescriptor* sort)
    {
        // Restore mode covers only this one read; the references read are freed right after it.
        MonitorSettings.stateRestoreActive = setting.stateFile;
        const int result = Read(text, value, sort);
        MonitorSettings.stateRestoreActive = 0;
        FreeReadRefs();
        return result;
    }
    static bool GuardIntact(const std::vector<unsigned char>& area, const xSortDescriptor* sort)
    {
        for (std::size_t i = static_cast<std::size_t>(sort->size); i < area.size(); ++i)
            if (area[i] != kGuardByte) return false;
        return true;
    }
};

TEST_P(RoundTrip, WrittenTextReadsBackToAnEqualValue)
{
    const RoundTripCase& c = GetParam();
    // 2 settings × 3 notations × 3 Integer modes make 18 rounds per case, each with fresh areas.
    for (const WritingSetting& setting : kSettings) {
        for (const WrittenNotation& notation : kNotations) {
            for (const IntegerMode& mode : kIntegerModes) {
                Notation().asn1Notation = notation.asn1;
                Notation().testToolNotation = notation.testTool;
                Notation().refValueNotation = 1;
                Notation().detailedExaVar = setting.detailedExaVar;
                // integerOutputFormat and integerInputFormat are plain character buffers; each
                // mode string is copied in before the round.
                std::strcpy(Notation().integerOutputFormat, mode.output);
                std::strcpy(Notation().integerInputFormat, mode.input);
                const std::string where =
                    std::string(c.title) + " in " + notation.name + ", " + mode.output + ", " + setting.name;
                std::vector<unsigned char> original = Area(c.sort);
                c.make(original.data());
                const std::string written = WriteIn(setting, original.data(), c.sort);
                std::vector<unsigned char> back = Area(c.sort);
                // Every written text must read back successfully, with no messages and no text
                // left over.
                ASSERT_EQ(ReadIn(setting, written, back.data(), c.sort), 1)
                    << where << ": " << written << " -> " << messages_;
                EXPECT_EQ(messages_, "") << where;
                EXPECT_EQ(rest_, "") << where << ": " << written;
                // The value read must write the same text again. This is the only check for cases
                // that are not exact.
                EXPECT_EQ(WriteIn(setting, back.data(), c.sort), written) << where;
                if (c.exact) {
                    EXPECT_TRUE(IsValueEqualKeeping(original.data(), back.data(), c.sort)) << where << ": " << written;
                }
                // Only the read-back area is checked for writes past the sort's size.
                EXPECT_TRUE(GuardIntact(back, c.sort)) << where;
                FreeValue(original.data(), c.sort);
                FreeValue(back.data(), c.sort);
            }
        }
    }
    // Own chains allocate blocks. After all rounds the list of Own data must be empty again.
    EXPECT_EQ(xOwnData.list, nullptr) << "every Own block read was freed with its value";
}

// Makes a gtest-legal test name, mapping every character that is not a letter or digit to '_'.
std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info)
{
    std::string name;
    for (const char* p = info.param.title; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySortKind, RoundTrip, ::testing::ValuesIn(kCases), CaseName);

// The 32-bit image of a negative Integer, as the hex and oct modes write it, is that negative value; a
// decimal text or an image beyond 32 bits is not.
TEST_F(ReaderTest, NegativeIntegersReadBackFromTheirHexAndOctalImages)
{
    // "%i" accepts the 0x and leading-0 prefixes used by the hex and octal output modes.
    std::strcpy(Notation().integerInputFormat, "%i");
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"0xffffffef", "-17"},
        {"037777777757", "-17"},
        {"0x80000000", "-2147483648"},
        {"-0x11", "-17"},
        {"4294967279", "failed: Illegal Integer value\n"},
        {"0x100000000", "failed: Illegal Integer value\n"},
    };
    for (const Case& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(ReadAndWrite(c.text, &value, &xIntegerDescriptor), c.expected) << c.text;
    }
    std::int32_t natural = 0;
    // Natural refuses the image because its value, -17, is negative.
    EXPECT_EQ(ReadAndWrite("0xffffffef", &natural, &xNaturalDescriptor), "failed: Illegal Natural value\n");
}

}  // namespace
