// The state file being written and the text of its current value.
#pragma once

#include "runtime/host/text_buffer.h"

#include <cstdio>

// The state file being written; file is null outside a save.
struct xStateFileWriter {
    std::FILE* file;
    xTextBuffer valueText;  // one value at a time, written as the value writer composes it
};
