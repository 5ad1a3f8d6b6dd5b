// Showing a coverage file in the coverage viewer.
#pragma once

#include <cstdint>

// Reuses the viewer while it is on the bus, else starts one; hands it the file and brings it forward.
// The viewer's client id, or 0 (stand-alone, or no viewer could be started).
std::int32_t ShowCoverageInViewer(const char* path);
