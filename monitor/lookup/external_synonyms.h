// External synonyms: their values read from a synonym file or asked of the user, for generated code.
#pragma once

#include "runtime/values/sort_descriptors.h"

#include <string>

// The program-wide state of the synonym reader.
struct xExternalSynonymState {
    int firstCall;         // the synonym file has not been chosen yet
    std::string fileName;  // empty while the values come from the user
    int abort;             // the user gave up: every further synonym is zero without a question
};

extern xExternalSynonymState ExternalSynonyms;

// Back to the start: the next synonym chooses the file again.
void ResetExternalSynonyms();

// Fills the value of one external synonym of the sort. The first call chooses the synonym file (from
// "ZYTEXTSYNFILE", else by asking); a synonym the file lacks is asked of the user. A file that cannot be
// reopened or a value in it that does not read ends the simulator.
void ReadExternalSynonym(void* value, const xSortDescriptor* sort, const char* name);
