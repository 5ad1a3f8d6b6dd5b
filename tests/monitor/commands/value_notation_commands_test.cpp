// The six value-notation commands: each sets its settings, leaves the others as they were and says so.
#include "monitor/loop/command_nodes.h"
#include "monitor_fixture.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/notation/lexer.h"

#include <ostream>

#include "support/case_name.h"

namespace {

// The four notation settings as plain ints; the defaulted == lets EXPECT_EQ compare all four at
// once against the global settings.
struct Notation {
    int asn1;
    int refValue;
    int refWithoutNew;
    int detailed;
    bool operator==(const Notation&) const = default;
};

// Lets gtest print a Notation by field name when a comparison fails, so a wrong field is seen at
// once.
std::ostream& operator<<(std::ostream& os, const Notation& n)
{
    return os << "{asn1 " << n.asn1 << ", ref value " << n.refValue << ", without new " << n.refWithoutNew
              << ", detailed " << n.detailed << "}";
}

// One row: the command name as typed, the settings set beforehand, the settings expected after the
// command, and the exact console text it must print.
struct NotationCase {
    const char* command;
    Notation before;
    Notation after;
    const char* message;
};

// gtest prints a parameter through PrintTo; only the command name is shown, which is enough to
// find the row.
void PrintTo(const NotationCase& c, std::ostream* out) { *out << c.command; }

// Each command once from the opposite of what it sets, so that a row that sets nothing, or the wrong field, shows.
const NotationCase kNotationCases[] = {
    {"ASN1-Value-Notation", {0, 1, 1, 0}, {1, 1, 1, 0}, "Now using ASN1 value notation.\n"},
    {"SDL-Value-Notation", {1, 1, 1, 1}, {0, 1, 1, 1}, "Now using SDL value notation.\n"},
    {"REF-Address-Notation", {1, 1, 1, 1}, {1, 0, 0, 1}, "Now printing HEX address for REF value.\n"},
    {"REF-Value-Notation", {1, 0, 1, 0}, {1, 1, 0, 0}, "Now printing value of data referenced by REF pointer.\n"},
    {"REF-Deref-Value-Notation",
     {0, 0, 0, 0},
     {0, 1, 1, 0},
     "Now printing value of data referenced by REF pointer without new.\n"},
    {"Detailed-Exa-Var", {1, 0, 1, 0}, {1, 0, 1, 1}, "Now printing struct default components.\n"},
};

// Parameterised over kNotationCases; MonitorTest supplies the command table and the captured
// console.
class ValueNotationCommand : public MonitorTest, public ::testing::WithParamInterface<NotationCase> {
protected:
    // Writes all four fields into the global MonitorSettings, so each row starts from its own
    // known state whatever an earlier test left behind.
    static void Set(const Notation& n)
    {
        xValueNotation& notation = MonitorSettings.notation;
        notation.asn1Notation = n.asn1;
        notation.refValueNotation = n.refValue;
        notation.refWithoutNew = n.refWithoutNew;
        notation.detailedExaVar = n.detailed;
    }
    // Reads the fields back in the same order as the Notation aggregate, so == compares them field
    // by field.
    static Notation Get()
    {
        const xValueNotation& notation = MonitorSettings.notation;
        return {notation.asn1Notation, notation.refValueNotation, notation.refWithoutNew, notation.detailedExaVar};
    }
};

TEST_P(ValueNotationCommand, SetsItsSettingsOnly)
{
    const NotationCase& c = GetParam();
    // Looks the command up by its own text, as the monitor does for typed input; the ASSERT stops
    // the test before command->code would be read through null.
    const xCommandNode* command = FindCommand(c.command, xTokenName, StepState().commandTable);
    ASSERT_NE(command, nullptr);
    Set(c.before);
    // Stay means the monitor keeps prompting after the command rather than going on with the
    // simulation.
    EXPECT_EQ(FindCommandHandler(command->code)(command, c.command), xCommandOutcome::Stay);
    EXPECT_EQ(Get(), c.after);
    EXPECT_EQ(Console(), c.message);
}

// Each instance is named from the command text through CaseName.
INSTANTIATE_TEST_SUITE_P(Commands, ValueNotationCommand, ::testing::ValuesIn(kNotationCases),
                         [](const auto& info) { return CaseName(info.param.command); });

}  // namespace
