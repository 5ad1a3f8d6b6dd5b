// Operations that generated code applies to Own values.
#pragma once

#include "runtime/values/sort_descriptors.h"

// New registered Own data holding a held copy of the data at address; null gives null.
void* CopyOwnValue(void* data, const xSortDescriptor* ownSort);
