// The control-character name table and its two lookups.
#include "runtime/notation/control_char_names.h"

#include <cstring>

const char* const xControlCharNames[kControlCharNameCount] = {
    "NUL",   "SOH",   "STX",   "ETX",   "EOT",   "ENQ",   "ACK",  "BEL",   "BS",    "HT",    "LF",    "VT",    "FF",
    "CR",    "SO",    "SI",    "DLE",   "DC1",   "DC2",   "DC3",  "DC4",   "NAK",   "SYN",   "ETB",   "CAN",   "EM",
    "SUB",   "ESC",   "IS4",   "IS3",   "IS2",   "IS1",   "DEL",  "E_NUL", "E_SOH", "E_STX", "E_ETX", "E_EOT", "E_ENQ",
    "E_ACK", "E_BEL", "E_BS",  "E_HT",  "E_LF",  "E_VT",  "E_FF", "E_CR",  "E_SO",  "E_SI",  "E_DLE", "E_DC1", "E_DC2",
    "E_DC3", "E_DC4", "E_NAK", "E_SYN", "E_ETB", "E_CAN", "E_EM", "E_SUB", "E_ESC", "E_IS4", "E_IS3", "E_IS2", "E_IS1",
};

namespace {

// Table indices that ControlCharName and ControlCharCode both use to step over the gap between
// code 31 and code 127.
constexpr int kDeleteEntry = 32;
constexpr int kExtendedFirstEntry = 33;

}  // namespace

const char* ControlCharName(unsigned char code)
{
    if (code < 32) return xControlCharNames[code];
    if (code == 127) return xControlCharNames[kDeleteEntry];
    // Codes 128-159 map from entry 33 on: 130 gives entry 35, E_STX, and 159 gives entry 64, the
    // last.
    if (code >= 128 && code <= 159) return xControlCharNames[kExtendedFirstEntry + (code - 128)];
    // Codes 32-126 and 160-255 are written as themselves.
    return nullptr;
}

int ControlCharCode(const char* name)
{
    for (int entry = 0; entry < kControlCharNameCount; ++entry) {
        // The comparison is exact and case-sensitive; name must not be null, and the first
        // matching entry wins.
        if (std::strcmp(name, xControlCharNames[entry]) != 0) continue;
        if (entry < kDeleteEntry) return entry;
        // Entry 32 stands for 127; entry 40, E_BEL, gives 128 + 7 = 135.
        return entry == kDeleteEntry ? 127 : 128 + (entry - kExtendedFirstEntry);
    }
    return -1;
}
