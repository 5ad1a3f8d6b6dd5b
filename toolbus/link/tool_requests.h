// The simulator's requests to the broker and to other tools: start, find and stop tools, ask for directories.
#pragma once

#include <cstdint>

// Each answers 0 when the request fails, the status is not 0 or the reply does not read as expected.
std::int32_t StartTool(std::int32_t toolType);
std::int32_t FindToolClient(std::int32_t toolType);
// The test tool's client, found once; without it the user is told and test-tool handling is switched off.
bool FindQuimClient();
// Nonzero while the client is on the bus.
std::int32_t GetToolOfClient(std::int32_t clientId);
// Asks the client to stop; its reply is not looked at.
void StopTool(std::int32_t clientId);
// Starts a tool that serves this simulator: the request names the system and the own client id.
std::int32_t StartToolForSimulator(std::int32_t toolType);
// Starts the simulator user interface when connected; the UI client id, 0 when none.
std::int32_t StartSimUI();

// A new text the caller frees, or null: the organizer's directory ending in a path separator (only
// with a user interface attached); the installation directory as the broker gives it (when connected).
char* GetOrganizerDirectory();
char* GetInstallationDirectory();
