// The ids of the messages and tool types of the signal exchange and the links to the graphical tools.
#pragma once

#include <cstdint>

// Request ids are std::int32_t, the same type as the request id that SendRequestAndWait takes in
// tool_requests.cpp.
constexpr std::int32_t kQuimSignalRequest = 42103;
constexpr std::int32_t kEditorAddMenuRequest = 3151;
constexpr std::int32_t kEditorRemoveMenuRequest = 3152;
constexpr std::int32_t kEditorMenuItemRequest = 3154;
constexpr std::int32_t kRaiseToolRequest = 3160;
constexpr std::int32_t kEditorBreakpointsRequest = 6112;
constexpr std::int32_t kOrganizerShowRequest = 5104;
constexpr std::int32_t kMscShowDiagramRequest = 4105;
constexpr std::int32_t kMscDrawEventRequest = 4106;
constexpr std::int32_t kMscShowObjectRequest = 4111;
constexpr std::int32_t kMscCreateDiagramRequest = 7103;
constexpr std::int32_t kCoverageFileRequest = 11101;
constexpr std::int32_t kCoverageKindRequest = 11102;
constexpr std::int32_t kCoverageViewRequest = 11103;

// Tool types are whole thousands. StartTool, StartToolForSimulator and FindToolClient send a tool
// type to the broker as decimal text, so 6000 travels as "6000".
constexpr std::int32_t kEditorToolType = 6000;
constexpr std::int32_t kMscEditorToolType = 7000;
constexpr std::int32_t kCoverageViewerToolType = 11000;
constexpr std::int32_t kEnvironmentUIToolType = 27000;
