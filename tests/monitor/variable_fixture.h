// Test fixture for Examine-Variable and Assign-Value: a process "Data" whose one instance holds a variable of each structured sort.
#pragma once

#include "instance_fixture.h"
#include "runtime/sort_fixture.h"

#include "runtime/values/value_ops.h"

#include <cstddef>

namespace variable_test {

// The instance record of process Data.
struct xDataRecord {
    // The header comes first, so a pointer to the instance is a pointer to the whole record, and
    // the offsets handed to AddVariable count from that same start.
    xProcessInstance header;
    std::int32_t n;
    fixture::FxIntegerArray arr;  // 1..10
    fixture::FxRecord rec;
    fixture::FxBits bits;
    fixture::FxChoice choice;
    fixture::FxGeneralArray map;
    xRefValue ref;
    std::int32_t small;
    xListValue ints;
    std::int32_t exported;  // the exported copy of n
};

// Small: syntype of Integer with the range 0..10.
inline int IsSmall(void* value)
{
    // Answers nonzero only for 0 to 10 inclusive: 10 passes, 11 and -1 fail.
    return *static_cast<std::int32_t*>(value) >= 0 && *static_cast<std::int32_t*>(value) <= 10;
}

}  // namespace variable_test

class VariableCommandTest : public InstanceCommandTest {
protected:
    using Record = variable_test::xDataRecord;

    void SetUp() override
    {
        InstanceCommandTest::SetUp();
        // The syntype's node and descriptor point at each other; both are members, so their
        // addresses are already fixed before either is filled in.
        smallNode_.head = {xSyntypeEC, nullptr, nullptr, &data_.head, "Small"};
        smallNode_.rangeTest = variable_test::IsSmall;
        smallNode_.sortDescriptor = &small_.head;
        small_ = {{xSyntype, 0, 4, nullptr, "Small", &data_.head, &smallNode_}, &xIntegerDescriptor};

        data_.head = {xProcessEC, nullptr, nullptr, &SymbolTableRoot.head, "Data"};
        data_.activeInstances = &active_;
        data_.traceLevel = data_.grTraceLevel = data_.mscLevel = -1;
        InsertSymbolNode(&data_.head);
        kernel_test::SignalSystem::Attach(&smallNode_.head, &data_.head);
        // Only n gets a second offset, that of its exported copy; every other variable leaves it
        // at 0.
        AddVariable(0, "n", &xIntegerDescriptor, offsetof(Record, n), offsetof(Record, exported));
        AddVariable(1, "arr", &fixture::fxIntegerArraySort.head, offsetof(Record, arr));
        AddVariable(2, "rec", &fixture::fxRecordSort.head, offsetof(Record, rec));
        AddVariable(3, "bits", &fixture::fxBitsSort.head, offsetof(Record, bits));
        AddVariable(4, "choice", &fixture::fxChoiceSort.head, offsetof(Record, choice));
        AddVariable(5, "map", &fixture::fxGeneralArraySort.head, offsetof(Record, map));
        AddVariable(6, "ref", &fixture::fxRefIntegerSort.head, offsetof(Record, ref));
        AddVariable(7, "small", &small_.head, offsetof(Record, small));
        AddVariable(8, "ints", &fixture::fxIntegerStringSort.head, offsetof(Record, ints));

        record_.header.processNode = &data_;
        local_ = {&record_.header, 1, 0, 0};
        // The instance's own PId pairs this node's global number with local_, which points back at
        // the header.
        record_.header.Self = {GetGlobalNodeNumber(), &local_};
        record_.header.Parent = xNullPId;
        active_ = &record_.header;
        // Element i holds 10 * (i + 1), so the first holds 10 and the last holds 100.
        for (int i = 0; i < 10; ++i)
            record_.arr.elements[i] = 10 * (i + 1);
        record_.n = 5;
        record_.exported = 4;
        // Runs last, once the instance, its variables and its values are all in place.
        ScopeTo(&record_.header);
    }

    void TearDown() override
    {
        // Releases the values of these four sorts, which tests may have assigned, before the base
        // fixture's tear-down runs.
        FreeValue(&record_.rec, &fixture::fxRecordSort.head);
        FreeValue(&record_.choice, &fixture::fxChoiceSort.head);
        FreeValue(&record_.map, &fixture::fxGeneralArraySort.head);
        FreeValue(&record_.ints, &fixture::fxIntegerStringSort.head);
        InstanceCommandTest::TearDown();
    }

    // The slot i must lie in 0..8; the node takes its sort node from the descriptor, and both
    // offsets are narrowed to 32 bits.
    void AddVariable(int i, const char* name, const xSortDescriptor* sort, std::size_t offset, std::size_t exported = 0)
    {
        variables_[i] = {{xVariableEC, nullptr, nullptr, &data_.head, name},
                         sort->sortNode,
                         const_cast<xSortDescriptor*>(sort),
                         static_cast<std::int32_t>(offset),
                         static_cast<std::int32_t>(exported),
                         0};
        InsertSymbolNode(&variables_[i].head);
    }

    int EntryCount()
    {
        int count = 0;
        // Walks the map's entry list; a map with no entries answers 0.
        for (xGeneralArrayEntry* e = record_.map.first; e != nullptr; e = e->next)
            ++count;
        return count;
    }

    xProcessNode data_{};
    xSortNode smallNode_{};
    xSyntypeDescriptor small_{};
    // One slot for each of the nine AddVariable calls, indices 0 to 8.
    xVariableNode variables_[9]{};
    xProcessInstance* active_ = nullptr;
    xLocalPId local_{};
    Record record_{};
};
