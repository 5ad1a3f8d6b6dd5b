// What is known of standard input: whether it is a terminal, and for how many more key tests.
#pragma once

// Whether standard input is a terminal, as last asked, and how many key tests may still take that answer: the
// key test runs in every pass that the monitor sees and at every symbol poll, and asking the system each time
// would cost more than the transition itself.
struct xKeyboardKind {
    int stdinIsTerminal;
    int keyTestsLeft;
};
