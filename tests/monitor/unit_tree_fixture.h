// Test fixture for diagram references, delays and coverage: a small symbol tree whose units have known references.
#pragma once

#include "monitor_fixture.h"

#include "runtime/kernel/symbol_types.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace unit_tree {

struct ReferenceRow {
    const char* text;
    int type;
};

template <std::size_t N>
const char* Lookup(const ReferenceRow (&rows)[N], std::uint32_t n, int* type)
{
    if (n >= N) {
        *type = xNoSymbol;
        return "";
    }
    *type = rows[n].type;
    return rows[n].text;
}

// Process P: a task of three lines shares diagram symbol 12; symbol 5 is a label, which coverage leaves out.
inline constexpr ReferenceRow kProcessRows[] = {
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),10(1,1),1,1)", xStartSymbol},
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),11(1,1),1,1)", xInputSymbol},
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),12(5,5),1,1)", xAssignmentSymbol},
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),12(5,5),2,1)", xAssignmentSymbol},
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),12(5,5),3,1)", xSetSymbol},
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),13(1,1),1,1)", xLabelSymbol},
    {"#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1)", xNextstateSymbol},
};
// Procedure Proc inside P: its symbol 1 has P's diagram symbol number 12, in another file.
inline constexpr ReferenceRow kProcedureRows[] = {
    {"#ZYTREF(SDL,C:\\d\\Proc.spr(1),20(1,1),1,1)", xStartSymbol},
    {"#ZYTREF(SDL,C:\\d\\Proc.spr(1),12(2,2),1,1)", xOutputSymbol},
    {"#ZYTREF(SDL,C:\\d\\Proc.spr(1),22(1,1),1,1)", xReturnSymbol},
};
// Process type PT, and PI, an instance of it.
inline constexpr ReferenceRow kTypeRows[] = {
    {"#ZYTREF(SDL,C:\\d\\T.spr(1),30(1,1),1,1)", xStartSymbol},
    {"#ZYTREF(SDL,C:\\d\\T.spr(1),31(1,1),1,1)", xOutputSymbol},
    {"#ZYTREF(SDL,C:\\d\\T.spr(1),32(1,1),1,1)", xNextstateSymbol},
};

inline const char* ProcessReference(std::uint32_t n, int* type) { return Lookup(kProcessRows, n, type); }
inline const char* ProcedureReference(std::uint32_t n, int* type) { return Lookup(kProcedureRows, n, type); }
inline const char* TypeReference(std::uint32_t n, int* type) { return Lookup(kTypeRows, n, type); }

inline void NoContinuousSignal(xProcessInstance*, std::int32_t*, xSymbolNode**, std::int32_t*) {}

inline xSymbolNode Head(xSymbolKind kind, xSymbolNode* parent, const char* name)
{
    return xSymbolNode{kind, nullptr, nullptr, parent, name};
}

}  // namespace unit_tree

// TestSystem / Block B / { Process P { State S1, Procedure Proc }, Process PI (of PT), Process type PT }.
class UnitTreeTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        using namespace unit_tree;
        // The system node outlives each test; the units of the last one are gone.
        gTestSystem.head.firstChild = nullptr;
        block_.head = Head(xBlockEC, &gTestSystem.head, "B");
        InsertSymbolNode(&block_.head);

        process_.head = Head(xProcessEC, &block_.head, "P");
        process_.stateNodes = processStates_;
        process_.validInputs = validInputs_;
        process_.referenceFunction = ProcessReference;
        process_.highestSymbol = 6;
        process_.inputCount = 2;
        process_.symbolCounters = processCounters_;
        InsertSymbolNode(&process_.head);

        signalA_.head = Head(xSignalEC, &block_.head, "sigA");
        signalB_.head = Head(xSignalEC, &block_.head, "sigB");
        state_.head = Head(xStateEC, &process_.head, "S1");
        state_.stateNumber = 1;
        state_.inputActions = kStateActions;
        state_.restartAddresses = kStateRestarts;
        state_.continuousSignals = NoContinuousSignal;
        state_.transitionCounters = stateCounters_;
        InsertSymbolNode(&state_.head);

        procedure_.head = Head(xProcedureEC, &process_.head, "Proc");
        procedure_.stateNodes = procedureStates_;
        procedure_.referenceFunction = ProcedureReference;
        procedure_.highestSymbol = 2;
        procedure_.symbolCounters = procedureCounters_;
        InsertSymbolNode(&procedure_.head);

        instance_of_type_.head = Head(xProcessEC, &block_.head, "PI");
        instance_of_type_.referenceFunction = TypeReference;
        instance_of_type_.highestSymbol = 2;
        instance_of_type_.superType = &type_;
        InsertSymbolNode(&instance_of_type_.head);

        type_.head = Head(xProcessTypeEC, &block_.head, "PT");
        type_.stateNodes = typeStates_;
        type_.referenceFunction = TypeReference;
        type_.highestSymbol = 2;
        type_.symbolCounters = typeCounters_;
        InsertSymbolNode(&type_.head);
    }

    void TearDown() override
    {
        gTestSystem.head.firstChild = nullptr;
        MonitorTest::TearDown();
    }

    // Runs a command handler on the typed input and answers what it printed. The input must hold every
    // line the handler reads: reading past its end ends the program.
    std::string RunCommand(xCommandHandler handler, const std::string& input)
    {
        TypeInput(input);
        const std::size_t before = Console().size();
        handler(nullptr, "");
        const std::string printed = Console().substr(before);
        ResetCommandInput();
        std::fclose(standardInput_);
        standardInput_ = nullptr;
        return printed;
    }

    // Counts after a run: P ran 3 of the 7 transitions and 13 of the 21 counted symbols (its procedure's
    // included), its type-less sibling PT the rest; PI's own figures must never count.
    void SetRunCounts()
    {
        process_.startCount = 1;
        process_.maxPortLength = 3;
        const std::int32_t processRuns[] = {1, 2, 2, 2, 2, 5, 1};
        std::copy(std::begin(processRuns), std::end(processRuns), processCounters_);
        stateCounters_[0] = 1;  // sigA
        stateCounters_[2] = 1;  // continuous signal
        procedureCounters_[0] = procedureCounters_[1] = procedureCounters_[2] = 1;
        type_.startCount = 4;
        typeCounters_[0] = typeCounters_[1] = 4;
        instance_of_type_.startCount = 100;
    }

    static constexpr unsigned char kStateActions[3] = {xActionInput, xActionSave, xActionDiscard};
    static constexpr std::int32_t kStateRestarts[3] = {1, 0, 0};

    xBlockNode block_ = {};
    xProcessNode process_ = {};
    xProcessNode instance_of_type_ = {};
    xProcessNode type_ = {};
    xProcedureNode procedure_ = {};
    xStateNode state_ = {};
    xSignalDefNode signalA_ = {};
    xSignalDefNode signalB_ = {};
    xSignalDefNode* validInputs_[3] = {&signalA_, &signalB_, nullptr};
    xStateNode* processStates_[2] = {&xStartStateNode, &state_};
    xStateNode* procedureStates_[1] = {&xStartStateNode};
    xStateNode* typeStates_[1] = {&xStartStateNode};
    std::int32_t processCounters_[7] = {};
    std::int32_t procedureCounters_[3] = {};
    std::int32_t typeCounters_[3] = {};
    std::int32_t stateCounters_[3] = {};
};
