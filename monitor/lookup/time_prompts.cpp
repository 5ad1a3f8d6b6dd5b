// The time prompt and the procedure-call depth used by the stepping commands.
#include "monitor/lookup/time_prompts.h"

#include "monitor/lookup/prompts.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/time_reader.h"

int AskTimeValue(const char* prompt, xTime* time)
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken(prompt, " time value >= Now : ", text);
    // An end of input is not pushed back, so ReadTimeValue meets the input as it then stands.
    if (token != xTokenEndOfInput) UnreadToken(token, text);
    return ReadTimeValue(time);
}

int CountProcedureCalls()
{
    const xProcessInstance* instance = FirstReadyInstance();
    int count = 0;
    // The frames are counted along callerFrame links from the active procedure. A procedure called
    // from another procedure gives 2.
    for (const xProcedureInstance* frame = instance != nullptr ? instance->activeProcedure : nullptr; frame != nullptr;
         frame = frame->callerFrame)
        ++count;
    return count;
}
