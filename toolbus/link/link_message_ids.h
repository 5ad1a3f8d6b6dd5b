// The ids of the messages the simulator exchanges with the broker and the other tools.
#pragma once

#include <cstdint>

constexpr std::int32_t kStartToolRequest = 1101;
constexpr std::int32_t kClientPresentRequest = 1103;
constexpr std::int32_t kFindToolRequest = 1104;
constexpr std::int32_t kInstallDirectoryRequest = 1112;
constexpr std::int32_t kLeaveNotice = 3003;
constexpr std::int32_t kStopRequest = 3101;
constexpr std::int32_t kStopReply = 3201;
constexpr std::int32_t kOrganizerDirectoryRequest = 5118;
constexpr std::int32_t kCommandRequest = 18101;
constexpr std::int32_t kCommandReply = 18201;
constexpr std::int32_t kReadyRequest = 18102;
constexpr std::int32_t kOutputRequest = 18103;  // output to the UI; a command line from another tool
constexpr std::int32_t kOutputReply = 18203;
constexpr std::int32_t kInformationRequest = 18107;
constexpr std::int32_t kInformationReply = 18207;
constexpr std::int32_t kEnvironmentSignal = 26001;
constexpr std::int32_t kEditorCommand = 26002;
constexpr std::int32_t kSchedulingRequest = 42101;
constexpr std::int32_t kFetchSignalRequest = 42102;

// The broker's own client is found as this tool type; its ids answer the broker requests.
constexpr std::int32_t kBrokerToolType = 1000;
constexpr std::int32_t kOrganizerToolType = 5000;
constexpr std::int32_t kSimulatorUIToolType = 18000;
constexpr std::int32_t kQuimToolType = 42000;

// The answer to a request this simulator does not serve (or not for that sender).
constexpr const char* kServiceNotSupported = "2 \"Service not supported\"";
// The answer to a request that came while too many messages already waited for a reply of ours to come.
constexpr const char* kSimulatorBusy = "2 \"Simulator busy\"";
