// The value reader's prompted reads without a monitor, used until the monitor installs its own.
#include "runtime/notation/stand_alone_reads.h"

#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/notation/prompted_token.h"

int ReadProcessInstanceAlone(const char* prompt, xPId* pid)
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken(prompt, nullptr, text);
    if (token == xTokenNull) {
        *pid = xNullPId;
        return 1;
    }
    if (token == xTokenEnv) {
        *pid = xKernel.xEnvPId;
        return 1;
    }
    PrintText("Name was not found\n");
    return 0;
}
