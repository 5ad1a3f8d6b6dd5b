// A tool's information request: a command line run with its output captured, or a "[n" question about a signal or sort.
#include "toolbus/link/remote_requests.h"

#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/simulator_link.h"

const char* HandleRemoteRequest(std::int32_t source, const char* text, std::int32_t length)
{
    if (text == nullptr || length <= 0) return "Empty message";
    StartCapture();
    if (text[0] != '[') {
        QueueRemoteCommand(source, text, length);
        ToolBus.lastCommandSource = source;
        return nullptr;
    }
    const char selector = text[1];
    if (selector < '1' || selector > '4') {
        EndCapture();
        return "0 ";
    }
    // The rest of the request stands in for the command line while the question is answered.
    BeginTextInput(text + 2);
    LinkPartners.answerInformationRequest(selector);
    EndTextInput();
    EndCapture();
    return CapturedText();
}
