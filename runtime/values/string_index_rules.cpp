// SubString range checks and the Extract!/Modify! index rule of the String generators.
#include "runtime/values/string_index_rules.h"

#include "runtime/kernel/error_reports.h"

const char* SubStringFailure(std::int32_t length, std::int32_t start, std::int32_t len)
{
    if (length <= 0) return "Length is zero";
    if (start <= 0) return "Start is less than or equal to zero";
    if (len < 0) return "SubLength is less than zero";
    // Summed wide: a start and length near the Integer limit must not wrap into range.
    if (static_cast<std::int64_t>(start) + len - 1 > length)
        return "Start+Substring-1 length is greater than string length";
    return nullptr;
}

std::int32_t CheckStringIndex(std::int32_t i, std::int32_t length)
{
    if (i > length) {
        ReportOperatorError(xSelectOperator, "Index > string length. Index set to 1");
        return 1;
    }
    if (i <= 0) {
        ReportOperatorError(xSelectOperator, "Index <= 0. Index set to 1");
        return 1;
    }
    return i;
}
