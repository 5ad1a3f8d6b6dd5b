// Variables through a state file: the Assign-Value lines Save-State writes restore the values exactly.
#include "variable_fixture.h"

#include "monitor/commands/assign_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/state/state_file.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct xNotationSetting {
    const char* name;
    int asn1;
    int testTool;
};
constexpr xNotationSetting kNotations[] = {{"SDL", 0, 0}, {"ASN.1", 1, 0}, {"test tool", 0, 1}};

class StateFileValuesTest : public VariableCommandTest {
protected:
    void TearDown() override
    {
        MonitorSettings.notation.asn1Notation = 0;
        MonitorSettings.notation.testToolNotation = 0;
        ResetStateFileWriter();
        VariableCommandTest::TearDown();
    }

    // The text after "Assign-Value " that Save-State writes for the variable.
    static std::string SavedAssignment(const char* variable, void* value, const xSortDescriptor* sort)
    {
        char* text = nullptr;
        std::size_t size = 0;
        xMonitor.stateFileWriter.file = open_memstream(&text, &size);
        WriteStateFormatted("%s ", variable);
        WriteStateValue(value, sort);
        WriteStateText("\n");
        std::fclose(xMonitor.stateFileWriter.file);
        xMonitor.stateFileWriter.file = nullptr;
        FreeWrittenRefs();
        std::string line(text, size);
        std::free(text);
        return line;
    }

    // The line as Restore-State runs it.
    void Restore(const std::string& assignment)
    {
        MonitorSettings.stateRestoreActive = 1;
        Run(CmdAssignValue, assignment);
        MonitorSettings.stateRestoreActive = 0;
        FreeReadRefs();
    }
};

// With Detailed-Exa-Var off (the start-up setting) the shown struct leaves out a component that has a
// default; the state file holds it all the same, or the restore would put the default back.
TEST_F(StateFileValuesTest, AChangedDefaultComponentSurvivesInEveryNotation)
{
    MonitorSettings.notation.detailedExaVar = 0;
    for (const xNotationSetting& notation : kNotations) {
        SCOPED_TRACE(notation.name);
        MonitorSettings.notation.asn1Notation = notation.asn1;
        MonitorSettings.notation.testToolNotation = notation.testTool;
        FreeValue(&record_.rec, &fixture::fxRecordSort.head);
        record_.rec = {};
        record_.rec.count = -3;
        record_.rec.countPresent = 1;
        record_.rec.level = 9;
        const std::string saved = SavedAssignment("rec", &record_.rec, &fixture::fxRecordSort.head);
        record_.rec.count = 0;
        record_.rec.countPresent = 0;
        record_.rec.level = fixture::fxRecordLevelDefault;
        Restore(saved);
        EXPECT_EQ(record_.rec.level, 9) << saved;
        EXPECT_EQ(record_.rec.count, -3) << saved;
        EXPECT_EQ(record_.rec.countPresent, 1) << saved;
    }
}

}  // namespace
