// SPDX-License-Identifier: MIT
// The numeric value of a text, wherever a count, a size or a font size is read from text.
#pragma once

#include <cstdint>
#include <string_view>

namespace chromaset {

// Blanks, tabs and line feeds anywhere are ignored; then an optional sign, digits, an optional
// point and fraction, an optional exponent, read up to the first character that cannot
// continue the number; or a whole number after &H (hexadecimal) or &O (octal). Only the point
// separates decimals, whatever the locale. A text that starts with no number gives 0.
double numericValue(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double value);

// A count read from text: rounded half to even and bounded to the 16-bit range, so that a
// count above 32,767 counts as 32,767 (and one below -32,768 as -32,768).
int16_t countFromText(std::string_view text);

}  // namespace chromaset
