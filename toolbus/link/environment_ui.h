// Starting the environment user interface, the tool that plays the system's environment.
#pragma once

#include <cstdint>

// When connected: starts the tool and keeps its client id. The id, or 0.
std::int32_t StartEnvironmentUI();
