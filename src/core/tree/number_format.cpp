// SPDX-License-Identifier: MIT
#include "core/tree/number_format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace chromaset {

// Writes the number in plain fixed notation first, then copies its digits out with the caller's
// separators; a value that is not finite is shown as zero.
std::string formatGrouped(double value, int decimals, const NumberFormat& format) {
    if (!std::isfinite(value)) value = 0;
    // Fixed notation without the locale: to_chars always writes a point.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Too many decimals for the buffer give an empty text.
    if (written.ec != std::errc()) return {};
    std::string_view digits(buffer, static_cast<size_t>(written.ptr - buffer));

    std::string result;
    if (!digits.empty() && digits.front() == '-') {
        digits.remove_prefix(1);
        // A value that rounds to zero shows no sign.
        if (digits.find_first_not_of("0.") != std::string_view::npos) result = "-";
    }
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string grouping = format.groupingSeparator();
    for (size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come: 1234567 gets separators before the 2 and the 5, and 123
        // gets none.
        if (i > 0 && (whole.size() - i) % 3 == 0) result += grouping;
        result += whole[i];
    }
    if (point != std::string_view::npos) {
        result += format.decimalSeparator();
        result += digits.substr(point + 1);
    }
    return result;
}

}  // namespace chromaset
