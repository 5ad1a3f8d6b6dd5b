// The time prompt and the procedure-call depth used by the stepping commands.
#include "monitor/time_prompts.h"

#include "monitor/prompts.h"
#include "runtime/lexer.h"
#include "runtime/scheduler.h"
#include "runtime/time_reader.h"

int AskTimeValue(const char* prompt, xTime* time)
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken(prompt, " time value >= Now : ", text);
    if (token != xTokenEndOfInput)
        UnreadToken(token, text);
    return ReadTimeValue(time);
}

int CountProcedureCalls()
{
    const xProcessInstance* instance = FirstReadyInstance();
    int count = 0;
    for (const xProcedureInstance* frame = instance != nullptr ? instance->activeProcedure : nullptr;
         frame != nullptr; frame = frame->callerFrame)
        ++count;
    return count;
}
