// The value writer's rules for the predefined and machine-level sorts, and the HEX rule for the rest.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "runtime/host/decimal_digits.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/pointer_text.h"
#include "runtime/notation/control_char_names.h"
#include "runtime/notation/value_writer_parts.h"

namespace value_writer {

namespace {

// Longest texts of formatted numbers. A Real's limit holds every finite double in "%.4f" (the largest has
// 309 integer digits).
constexpr std::uint32_t kIntegerLimit = 16;
constexpr std::uint32_t kRealLimit = 320;
constexpr std::uint32_t kTimeLimit = 32;
constexpr std::uint32_t kShortLimit = 6;
constexpr std::uint32_t kObjectIdentifierLimit = 16;

bool IsPlainDecimalFormat(const char* format) { return format[0] == '%' && format[1] == 'd' && format[2] == '\0'; }

void WriteInteger(xTextBuffer buffer, const void* value)
{
    const char* format = MonitorSettings.notation.integerOutputFormat;
    // The default format, plain decimal, needs no formatter: signal parameters are written at every event.
    if (IsPlainDecimalFormat(format)) {
        AppendDecimal(buffer, Load<std::int32_t>(value));
        return;
    }
    AppendFormattedWithLimit(buffer, kIntegerLimit, format, Load<std::int32_t>(value));
}

// Infinities and NaN in the words the Real reader's number scan accepts.
bool WriteNonFiniteReal(xTextBuffer buffer, double x)
{
    if (std::isnan(x))
        AppendString(buffer, "nan");
    else if (std::isinf(x))
        AppendString(buffer, x < 0 ? "-inf" : "inf");
    else
        return false;
    return true;
}

// {mantissa M, base 10, exponent E} from the seven significant digits of "%e".
void WriteAsn1Real(xTextBuffer buffer, double x)
{
    char e[32];
    std::snprintf(e, sizeof e, "%e", x);
    const char* p = e;
    char mantissa[16];
    int m = 0;
    if (*p == '-') mantissa[m++] = *p++;
    mantissa[m++] = *p++;  // the digit before the point
    ++p;                   // the point
    const char* fraction = p;
    int kept = 0;
    for (int i = 0; fraction[i] >= '0' && fraction[i] <= '9'; ++i)
        if (fraction[i] != '0') kept = i + 1;
    for (int i = 0; i < kept; ++i)
        mantissa[m++] = fraction[i];
    mantissa[m] = '\0';
    const char* exponent = std::strchr(e, 'e');
    const int exponentValue = exponent != nullptr ? std::atoi(exponent + 1) : 0;
    AppendFormattedWithLimit(buffer, kRealLimit, "{mantissa %s, base 10, exponent %d}", mantissa, exponentValue - kept);
}

void WriteReal(xTextBuffer buffer, double x, xWriteMode mode)
{
    if (WriteNonFiniteReal(buffer, x)) return;
    if (!IsAsn1(mode))
        AppendFormattedWithLimit(buffer, kRealLimit, "%.4f", x);
    else if (x == 0.0)
        AppendChar(buffer, '0');
    else
        WriteAsn1Real(buffer, x);
}

// Four decimals, rounded half up; computed on the whole count of nanoseconds, so the largest time rounds
// without overflow. Kept out of line: a remembered text is the usual case.
[[gnu::noinline]] std::uint32_t MakeTimeText(xTime time, char* text)
{
    constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
    constexpr std::int64_t kNanosecondsPerDecimal = 100000;
    constexpr std::int32_t kHalfDecimal = 50000;
    char* end = text;
    // The digits are made here, not by formatted printing: a time is on every trace and MSC line that
    // shows Now, and the formatted print was the dearest step of writing one.
    if (time.seconds >= 0 && time.nanoseconds >= 0 && time.nanoseconds < kNanosecondsPerSecond) {
        // A time not before 0 rounds within 32 bits: the half decimal may carry into the seconds.
        auto seconds = static_cast<std::uint32_t>(time.seconds);
        auto rounded = static_cast<std::uint32_t>(time.nanoseconds + kHalfDecimal);
        if (rounded >= kNanosecondsPerSecond) {
            if (seconds == INT32_MAX) {
                // The last second of the largest time does not round up into a second no Time has: what
                // is written must read back.
                rounded = kNanosecondsPerSecond - 1;
            } else {
                ++seconds;
                rounded -= kNanosecondsPerSecond;
            }
        }
        end = WriteUnsignedDecimal(end, seconds);
        *end++ = '.';
        const auto decimals = static_cast<std::uint32_t>(rounded / kNanosecondsPerDecimal);
        end = WriteDigitPair(end, decimals / 100);
        end = WriteDigitPair(end, decimals % 100);
        return static_cast<std::uint32_t>(end - text);
    }
    std::int64_t total = std::int64_t{time.seconds} * kNanosecondsPerSecond + time.nanoseconds;
    const bool negative = total < 0;
    if (negative) total = -total;
    total += kHalfDecimal;
    // Nor does the last second before the smallest time round down into a second no Time has.
    constexpr std::int64_t kLastOfSmallest = (std::int64_t{INT32_MAX} + 2) * kNanosecondsPerSecond - 1;
    if (negative && total > kLastOfSmallest) total = kLastOfSmallest;
    if (negative) *end++ = '-';
    end = std::to_chars(end, text + kTimeTextSize, total / kNanosecondsPerSecond).ptr;
    *end++ = '.';
    const auto decimals = static_cast<std::uint32_t>(total % kNanosecondsPerSecond / kNanosecondsPerDecimal);
    end = WriteDigitPair(end, decimals / 100);
    end = WriteDigitPair(end, decimals % 100);
    return static_cast<std::uint32_t>(end - text);
}

// Every nanosecond, as the reader takes nine decimals; zeros after the fourth decimal are left out, so a time
// of whole ten-thousandths reads as the monitor shows it. A state file holds times so: rounded to four
// decimals, a timer due in the last ten-thousandth before the largest time would come back at it and never fire.
std::uint32_t MakeExactTimeText(xTime time, char* text)
{
    constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
    constexpr int kFractionDigits = 9;
    constexpr int kLeastDecimals = 4;
    std::int64_t total = std::int64_t{time.seconds} * kNanosecondsPerSecond + time.nanoseconds;
    char* end = text;
    if (total < 0) {
        *end++ = '-';
        total = -total;
    }
    end = std::to_chars(end, text + kTimeTextSize, total / kNanosecondsPerSecond).ptr;
    *end++ = '.';
    auto fraction = static_cast<std::int32_t>(total % kNanosecondsPerSecond);
    char digits[kFractionDigits];
    for (int i = kFractionDigits - 1; i >= 0; --i, fraction /= 10)
        digits[i] = static_cast<char>('0' + fraction % 10);
    int kept = kFractionDigits;
    while (kept > kLeastDecimals && digits[kept - 1] == '0')
        --kept;
    std::memcpy(end, digits, static_cast<std::size_t>(kept));
    return static_cast<std::uint32_t>(end + kept - text);
}

// A byte as itself between quotes, the quote doubled; control characters by name.
void WriteCharacter(xTextBuffer buffer, unsigned char c, char quote)
{
    if (const char* name = ControlCharName(c)) {
        AppendString(buffer, name);
        return;
    }
    AppendChar(buffer, quote);
    AppendChar(buffer, static_cast<char>(c));
    if (c == static_cast<unsigned char>(quote)) AppendChar(buffer, quote);
    AppendChar(buffer, quote);
}

// The length of a character of the user's locale that takes more than one byte at text, else 1.
std::size_t MultiByteLength(const char* text)
{
    std::mbstate_t state{};
    const std::size_t length = std::mbrlen(text, MB_LEN_MAX, &state);
    return length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length < 2 ? 1 : length;
}

// The characters between quotes; control characters as their names between closing and opening quotes.
void WriteQuotedCharacters(xTextBuffer buffer, const char* characters, char quote)
{
    AppendChar(buffer, quote);
    for (const char* p = characters; p != nullptr && *p != '\0';) {
        const auto c = static_cast<unsigned char>(*p);
        const std::size_t length = c < 128 ? 1 : MultiByteLength(p);
        if (length > 1) {
            AppendText(buffer, p, static_cast<std::uint32_t>(length));
            p += length;
            continue;
        }
        if (const char* name = ControlCharName(c)) {
            AppendChar(buffer, quote);
            AppendString(buffer, name);
            AppendChar(buffer, quote);
        } else {
            AppendChar(buffer, *p);
            if (*p == quote) AppendChar(buffer, quote);
        }
        ++p;
    }
    AppendChar(buffer, quote);
}

void WriteCharstring(xTextBuffer buffer, const void* value, xSortKind kind, xWriteMode mode)
{
    const char* text = Load<const char*>(value);
    WriteQuotedCharacters(buffer, text != nullptr ? text + 1 : nullptr, QuoteOf(mode));
    if (!IsTestTool(mode)) return;
    if (kind == xPredefNumericString)
        AppendChar(buffer, 'N');
    else if (kind == xPredefPrintableString)
        AppendChar(buffer, 'P');
    else if (kind == xPredefVisibleString)
        AppendChar(buffer, 'V');
}

void AppendHexDigits(xTextBuffer buffer, unsigned char octet)
{
    static const char digits[] = "0123456789ABCDEF";
    AppendChar(buffer, digits[octet >> 4]);
    AppendChar(buffer, digits[octet & 0x0F]);
}

void WriteBitString(xTextBuffer buffer, const void* value, bool octets, xWriteMode mode)
{
    const auto bits = Load<xBitStringValue>(value);
    AppendChar(buffer, '\'');
    for (std::int32_t i = 0; bits.data != nullptr && i < bits.length; ++i) {
        if (octets)
            AppendHexDigits(buffer, bits.data[i]);
        else
            AppendChar(buffer, bits.data[i] != 0 ? '1' : '0');
    }
    AppendString(buffer, !octets ? "'B" : IsTestTool(mode) ? "'O" : "'H");
}

void WriteOctet(xTextBuffer buffer, unsigned char octet, xWriteMode mode)
{
    if (NotationOf(mode) == xSdlNotation) {
        AppendHexDigits(buffer, octet);
        return;
    }
    AppendChar(buffer, '\'');
    AppendHexDigits(buffer, octet);
    AppendString(buffer, IsTestTool(mode) ? "'O" : "'H");
}

void WriteNull(xTextBuffer buffer, std::int32_t value, xWriteMode mode)
{
    if (value == 0)
        AppendString(buffer, IsAsn1(mode) ? "NULL" : "Null");
    else
        AppendString(buffer, IsAsn1(mode) ? "Illegal NULL value" : "Illegal Null value");
}

void WriteObjectIdentifier(xTextBuffer buffer, const void* value, const xListSortDescriptor* sort, xWriteMode mode)
{
    const bool asn1 = IsAsn1(mode);
    AppendString(buffer, asn1 ? "{ " : "(. ");
    const char* separator = "";
    for (xListNode* node = Load<xListValue>(value).first; node != nullptr; node = node->next) {
        AppendString(buffer, separator);
        AppendFormattedWithLimit(buffer, kObjectIdentifierLimit, "%d",
                                 Load<std::int32_t>(ByteAt(node, sort->elementOffset)));
        separator = asn1 ? " " : ", ";
    }
    AppendString(buffer, asn1 ? " }" : " .)");
}

bool WriteMachineValue(xTextBuffer buffer, const void* value, xSortKind kind, xWriteMode mode)
{
    switch (kind) {
    case xPredefShortInt:
        AppendFormattedWithLimit(buffer, kShortLimit, "%hd", Load<short>(value));
        return true;
    // LongInt and UnsignedLongInt are 32-bit sorts, whatever the width of a long on this machine.
    case xPredefLongInt:
        AppendFormattedWithLimit(buffer, kIntegerLimit, "%ld", static_cast<long>(Load<std::int32_t>(value)));
        return true;
    case xPredefUnsignedShortInt:
        AppendFormattedWithLimit(buffer, kShortLimit, "%hu", Load<unsigned short>(value));
        return true;
    case xPredefUnsignedInt:
        AppendFormattedWithLimit(buffer, kIntegerLimit, "%u", Load<unsigned>(value));
        return true;
    case xPredefUnsignedLongInt:
        AppendFormattedWithLimit(buffer, kIntegerLimit, "%lu", static_cast<unsigned long>(Load<std::uint32_t>(value)));
        return true;
    case xPredefFloat:
        WriteReal(buffer, Load<float>(value), mode);
        return true;
    case xPredefCharPointer:
        WriteQuotedCharacters(buffer, Load<const char*>(value), QuoteOf(mode));
        return true;
    case xPredefPointer:
    case xPredefPointer2:
        AppendPointerText(buffer, Load<const void*>(value));
        return true;
    default:
        return false;
    }
}

// The kinds other than Integer, Natural and PId. Kept out of line: their rules need a frame that the usual
// signal parameters do not.
[[gnu::noinline]] bool WriteOtherScalarValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort,
                                             xWriteMode mode)
{
    const bool asn1 = IsAsn1(mode);
    switch (sort->kind) {
    case xPredefReal:
        WriteReal(buffer, Load<double>(value), mode);
        return true;
    case xPredefBoolean: {
        const bool truth = Load<std::int32_t>(value) != 0;
        AppendString(buffer, asn1 ? (truth ? "TRUE" : "FALSE") : (truth ? "true" : "false"));
        return true;
    }
    case xPredefCharacter:
        WriteCharacter(buffer, Load<unsigned char>(value), QuoteOf(mode));
        return true;
    case xPredefTime:
    case xPredefDuration:
        WriteTimeValue(buffer, Load<xTime>(value));
        return true;
    case xPredefCharstring:
    case xPredefIA5String:
    case xPredefNumericString:
    case xPredefPrintableString:
    case xPredefVisibleString:
        WriteCharstring(buffer, value, sort->kind, mode);
        return true;
    case xPredefBit:
        AppendString(buffer, Load<unsigned char>(value) != 0 ? (asn1 || IsTestTool(mode) ? "'1'B" : "1")
                                                             : (asn1 || IsTestTool(mode) ? "'0'B" : "0"));
        return true;
    case xPredefBitString:
    case xPredefOctetString:
        WriteBitString(buffer, value, sort->kind == xPredefOctetString, mode);
        return true;
    case xPredefOctet:
        WriteOctet(buffer, Load<unsigned char>(value), mode);
        return true;
    case xPredefNull:
        WriteNull(buffer, Load<std::int32_t>(value), mode);
        return true;
    case xPredefObjectIdentifier:
        WriteObjectIdentifier(buffer, value, DescriptorAs<xListSortDescriptor>(sort), mode);
        return true;
    default:
        return WriteMachineValue(buffer, value, sort->kind, mode);
    }
}

}  // namespace

void WriteScalarValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode)
{
    // Each rule is the last step: the usual signal parameters pass on to it without a frame.
    switch (sort->kind) {
    case xPredefInteger:
    case xPredefNatural:
        WriteInteger(buffer, value);
        return;
    case xPredefPId:
        WritePId(buffer, static_cast<const xPId*>(value), sort, mode);
        return;
    default:
        WriteOtherScalarValue(buffer, value, sort, mode);
        return;
    }
}

namespace {

bool IsTextOf(const xTimeText& text, xTime time)
{
    return text.length != 0 && text.time.seconds == time.seconds && text.time.nanoseconds == time.nanoseconds;
}

// The remembered text of the time; a new one takes the place of the one asked for less recently.
const xTimeText& TimeText(xTime time)
{
    int& used = ValueWriter.lastTimeUsed;
    if (!IsTextOf(ValueWriter.lastTimes[used], time)) {
        used = 1 - used;
        xTimeText& text = ValueWriter.lastTimes[used];
        if (!IsTextOf(text, time)) {
            text.length = MakeTimeText(time, text.text);
            text.time = time;
        }
    }
    return ValueWriter.lastTimes[used];
}

}  // namespace

void WriteTimeValue(xTextBuffer buffer, xTime time)
{
    if (MonitorSettings.stateSaveActive == 1) {
        char exact[kTimeTextSize];
        AppendRememberedText(buffer, exact, MakeExactTimeText(time, exact));
        return;
    }
    // Now is written on every line running until time moves on: its text is made once.
    const xTimeText& text = TimeText(time);
    if (text.length <= kTimeLimit) AppendRememberedText(buffer, text.text, text.length);
}

}  // namespace value_writer

void WriteTimeText(xTextBuffer buffer, xTime time)
{
    using namespace value_writer;
    if (!IsWrittenByItsRule(&xTimeDescriptor)) {
        WriteValue(buffer, &time, &xTimeDescriptor);
        return;
    }
    WriteTimeValue(buffer, time);
    EndWrittenValue(buffer);
}

namespace value_writer {

void WriteHexValue(xTextBuffer buffer, const void* value, std::int32_t size)
{
    AppendString(buffer, "HEX(");
    const auto* bytes = static_cast<const unsigned char*>(value);
    for (std::int32_t i = 0; bytes != nullptr && i < size; ++i)
        AppendFormattedWithLimit(buffer, 2, "%02x", bytes[i]);
    AppendChar(buffer, ')');
}

}  // namespace value_writer
