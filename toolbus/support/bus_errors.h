// The bus client's last-error codes and the text of a standard-library error number.
#pragma once

#include <cstdint>

// Kept in a 16-bit word and read with VeloGetError; a nonzero status of the broker's
// connect reply is stored there unchanged, so the word is not limited to these codes.
enum xVeloError : std::uint16_t {
    xVeloNoError = 0,
    xVeloNotConnected = 1001,
    xVeloAlreadyConnected = 1002,
    xVeloChannelLost = 1003,
    xVeloNoBroker = 1004,
    xVeloNoMessage = 1005,
    xVeloConnectTimedOut = 1006,
    xVeloBadReceiver = 1009,
    xVeloNotInitialised = 1010,
    xVeloOutOfMemory = 1013,
    xVeloSeveralBrokers = 1018,
    xVeloOldBrokerWindow = 1019,
    xVeloSendFailure = 1105,
    xVeloBadConnectReply = 1107,
    xVeloRefused = 1201,
};

// The standard library's text for 0 < number < the size of its error list, else
// "unknown error".
const char* GetErrnoText(int number);
