// External synonyms: their values read from a synonym file or asked of the user, for generated code.
#pragma once

#include "runtime/values/sort_descriptors.h"

#include <string>

// Back to the start: the next synonym chooses the file again.
void ResetExternalSynonyms();

// Fills the value of one external synonym of the sort. The first call chooses the synonym file (from
// "ZYTEXTSYNFILE", else by asking); a synonym the file lacks is asked of the user. A file that cannot be
// reopened or a value in it that does not read ends the simulator.
void ReadExternalSynonym(void* value, const xSortDescriptor* sort, const char* name);
