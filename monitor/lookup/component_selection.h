// Component selection: the path of indexes, components and dereferences that Examine-Variable and Assign-Value follow into a structured value, and the new value read for a place.
#pragma once

#include "runtime/values/sort_descriptors.h"

#include <string>

enum class xSelectMode {
    Assign,
    Examine,
};

// True when the sort, below its syntype and inherits layers, offers component selection: arrays, general
// arrays, communication buffers, references, structs, choices, unions and strings.
bool IsStructuredSort(const xSortDescriptor* sort);

// True for the index sorts a general array's entries can be selected by: Integer, Character, Natural, the
// Charstring family, PId and the machine-level integers (and syntypes of them).
bool IsGeneralArrayIndexSort(const xSortDescriptor* sort);

// Follows the component path typed after the variable (name) whose value of the sort lies at value, then
// shows what it reached or assigns it. Every step shows in the result line ("a(3)!b*>"). 1 done, 0 after
// the message of a refused step (nothing was changed then).
int SelectComponent(xSelectMode mode, const std::string& name, const xSortDescriptor* sort, void* value);

// "v(l:u)": examines or assigns the elements lowIndex..upper of an array whose elements start at
// elements; the lower index is already read (its value and its position). 1, or 0 after a refused upper
// index.
int ExamineArrayRange(xSelectMode mode, const std::string& name, void* elements, const xArrayDescriptor* array,
                      void* lowerValue, int lowerPosition);

// The sort's name as listings show it: its sort node's name with a path where the name alone is not unique.
const char* QualifiedSortName(const xSortDescriptor* sort);

// "%s (%s) = %s\n": a name, the qualified name of the sort and the value at value.
void PrintNamedValue(const char* name, const xSortDescriptor* sort, void* value);

// Shows the prompt; an answer "??" prints the value held now (" (%s) = " with the shown sort, the value,
// " : ") before the new one is typed, any other answer is left for the value reader.
void OfferCurrentValue(const std::string& prompt, const char* shownSort, void* current, const xSortDescriptor* sort);

// Reads a value of the sort ("Value (%s) : "; "??" shows the current one) and puts it at value after the
// syntype's range test (a value out of range only when the user says yes; without asking while a state
// file is replayed). 1 and "Value assigned\n", or 0 and "Value not assigned\n" with the old value kept.
int AssignVariable(const xSortDescriptor* sort, void* value);
