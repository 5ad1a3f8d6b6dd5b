// The synonym reader's state: the chosen synonym file, or the user's answers.
#pragma once

#include <string>

// The program-wide state of the synonym reader.
struct xExternalSynonymState {
    int firstCall;         // the synonym file has not been chosen yet
    std::string fileName;  // empty while the values come from the user
    int abort;             // the user gave up: every further synonym is zero without a question
};
