// Operators of the String generator in list form (also Object_identifier).
#pragma once

#include "runtime/sort_descriptors.h"

// Appends a node holding component (assigned with copy-if-held, marked held); length grows by 1.
void AppendStringComponent(void* string, void* component, const xSortDescriptor* stringSort);
