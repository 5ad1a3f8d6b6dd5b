// The program-wide trace state: the default levels and what is known of the levels set anywhere.
#pragma once

#include <cstdint>

// Textual (0-6, any number stored), GR (0-2) and MSC (0-3) levels; -1 in a holder means "not set here".
// Holders are the system, block and process nodes and the process instances, whose fields of these
// names the walks below read.
struct xTraceSettings {
    std::int32_t traceLevel;
    std::int32_t grTraceLevel;
    std::int32_t mscLevel;
};

constexpr std::int32_t xLevelNotSet = -1;
constexpr xTraceSettings xStartTraceDefaults = {4, 0, 1};

// The program-wide trace state; TraceSuppressCount lives with the kernel, which raises it.
struct xTraceGlobals {
    // DefaultTraceLevel, DefaultGrTraceLevel, DefaultMscLevel: where every walk ends.
    xTraceSettings defaults;
    // 1 when no default and no holder has a textual or GR level above 0: every event is off at once.
    std::int32_t NoTraceAnywhere;
    // 1 when no default and no holder has a GR level above 0: the GR trace shows no symbol. 0 when not known.
    std::int32_t NoGrTraceAnywhere;
    // 0 when no default and no holder has the textual level 1, so the level-1 rule shows no signal; 1 when
    // one has, or when not known. Levels change only through the trace-level commands, which set it; a new
    // instance starts unset.
    std::int32_t levelOneSomewhere;
};
