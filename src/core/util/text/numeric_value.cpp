// SPDX-License-Identifier: MIT
#include "core/util/text/numeric_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace chromaset {
namespace {

bool isIgnored(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number in base 16 or 8, up to the first character that cannot continue it. Like
// the classic reader, the digits form a 32-bit pattern (16-bit when it fits), so &HFFFF is -1.
double radixValue(const std::string& digits, int base) {
    uint64_t value = 0;
    size_t used = 0;
    for (char c : digits) {
        int d;
        if (isDigit(c))
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        if (d >= base) break;
        value = (value * base + d) & 0xFFFFFFFFull;
        ++used;
    }
    if (used == 0) return 0;
    if (value <= 0xFFFF && used <= (base == 16 ? 4u : 6u)) {
        return static_cast<double>(static_cast<int16_t>(value));
    }
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

}  // namespace

double numericValue(std::string_view text) {
    // The usual text, a plain whole number of at most 15 digits, is exact in a double and is
    // read without the general path (a size table of 32,767 lines is read this way).
    if (!text.empty() && text.size() <= 15) {
        uint64_t whole = 0;
        bool plain = true;
        for (char c : text) {
            if (!isDigit(c)) {
                plain = false;
                break;
            }
            whole = whole * 10 + static_cast<uint64_t>(c - '0');
        }
        if (plain) return static_cast<double>(whole);
    }
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (!isIgnored(c)) s.push_back(c);
    }
    if (s.size() >= 2 && s[0] == '&') {
        char prefix = s[1];
        if (prefix == 'H' || prefix == 'h') return radixValue(s.substr(2), 16);
        if (prefix == 'O' || prefix == 'o') return radixValue(s.substr(2), 8);
        return 0;
    }

    // Take the longest prefix of the form [sign] digits [. digits] [e|E|d|D [sign] digits].
    size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
    size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        number.push_back(s[i++]);
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && isDigit(s[i])) {
            number.push_back(s[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
        size_t exponentDigits = 0;
        while (j < s.size() && isDigit(s[j])) {
            exponent.push_back(s[j++]);
            ++exponentDigits;
        }
        if (exponentDigits > 0) number += exponent;
    }
    // from_chars reads the point whatever the locale (Qt sets the user's locale at start).
    const char* first = number.c_str();
    if (*first == '+') ++first;
    double value = 0;
    auto [end, error] = std::from_chars(first, number.c_str() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small to hold: the direction is what matters to every reader.
        bool negative = number[0] == '-';
        bool tiny = number.find_first_of("eE") != std::string::npos &&
                    number[number.find_first_of("eE") + 1] == '-';
        if (tiny) return 0;
        return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    (void)end;
    return value;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

int16_t countFromText(std::string_view text) {
    double rounded = roundHalfEven(numericValue(text));
    if (rounded > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (rounded < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(rounded);
}

}  // namespace chromaset
