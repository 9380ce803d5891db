// SPDX-License-Identifier: MIT
#include "platform/text/icu_number_format.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace chromaset {
namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale -> ICU's POSIX English.
std::string icuLocaleName(std::string_view posix) {
    // Without "." or "@" the search gives npos and substr takes the whole name, so "en_US" passes
    // through unchanged.
    const size_t end = posix.find_first_of(".@");
    std::string name(posix.substr(0, end));
    // The test comes after the cut, so "C.UTF-8" counts as the C locale too, and a name that is
    // nothing but a suffix falls back the same way.
    if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
    return name;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string numericLocaleOfEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, and the search goes on to the next
        // one.
        if (value && *value) return value;
    }
    return "C";
}

IcuNumberFormat::IcuNumberFormat() : IcuNumberFormat(numericLocaleOfEnvironment()) {}

IcuNumberFormat::IcuNumberFormat(std::string_view posixLocale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(icuLocaleName(posixLocale).c_str());
    const icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return;  // the defaults stay: "," and "."
    // The separators are UTF-8 strings, not single characters: a no-break space, for example,
    // arrives as the two bytes C2 A0.
    grouping_ = utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    decimal_ = utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

}  // namespace chromaset
