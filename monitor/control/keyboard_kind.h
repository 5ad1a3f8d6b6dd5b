// What is known of standard input: whether it is a terminal, and for how many more key tests.
#pragma once

// Whether standard input is a terminal, as last asked, and how many key tests may still take that answer: the
// key test runs in every pass that the monitor sees and at every symbol poll, and asking the system each time
// would cost more than the transition itself.
struct xKeyboardKind {
    int stdinIsTerminal;
    int keyTestsLeft;
};

// Whether standard input is a terminal is asked again every this many key tests, so that a terminal that takes
// a pipe's place is noticed; while it is no terminal, the main loop's passes reach the monitor as often, and such
// a visit stands for the quiet passes before it.
constexpr int kKeyboardKindInterval = 1024;
