// The monitor's yes-or-no questions, over the prompted token of the run-time.
#include "monitor/lookup/prompts.h"

int AskYesNo(const char* question)
{
    char answer[kTokenTextSize];
    ReadPromptedToken(question, "Yes if first nonblank character is 'y' or 'Y', otherwise No : ", answer);
    return answer[0] == 'y' || answer[0] == 'Y';
}
