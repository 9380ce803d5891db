// SPDX-License-Identifier: MIT
// "#,##0.00" and "#,##0" with the user's separators, and the separators of real locales.
#include "core/tree/number_format.h"

#include <gtest/gtest.h>

#include "platform/text/icu_number_format.h"

namespace chromaset {
namespace {

TEST(NumberFormat, GroupsByThreeAndRoundsToTheDecimals) {
    // The grouping separator comes first, the decimal separator second.
    const FixedNumberFormat english(",", ".");
    const FixedNumberFormat german(".", ",");
    // Rounding comes before grouping and before the sign: 999.999 becomes 1000.00 and so gains a
    // separator, and -0.001 becomes zero and loses its minus.
    const struct {
        double value;
        int decimals;
        const NumberFormat& format;
        const char* expected;
    } cases[] = {
        {0, 0, english, "0"},
        {0, 2, english, "0.00"},
        {0.5, 2, english, "0.50"},
        {1.001, 2, english, "1.00"},
        {1.5, 2, english, "1.50"},
        {999.999, 2, english, "1,000.00"},
        {1000, 0, english, "1,000"},
        {1234567.891, 2, english, "1,234,567.89"},
        {123456, 0, english, "123,456"},
        {12345678, 0, german, "12.345.678"},
        {1000, 2, german, "1.000,00"},
        {-1234.5, 2, english, "-1,234.50"},
        {-0.001, 2, english, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGrouped(c.value, c.decimals, c.format), c.expected)
            << c.value << " with " << c.decimals;
    }
}

TEST(IcuNumberFormat, TakesTheSeparatorsOfTheLocale) {
    // The encoding and the "@euro" modifier do not change the separators; "C" and an empty name
    // give the English ones.
    const struct {
        const char* locale;
        const char* grouping;
        const char* decimal;
    } cases[] = {
        {"en_US.UTF-8", ",", "."},
        {"de_DE.UTF-8", ".", ","},
        {"de_DE@euro", ".", ","},
        {"C", ",", "."},
        {"", ",", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const IcuNumberFormat format(c.locale);
        EXPECT_EQ(format.groupingSeparator(), c.grouping);
        EXPECT_EQ(format.decimalSeparator(), c.decimal);
    }
}

TEST(IcuNumberFormat, ReadsTheNumbersLocaleFromTheEnvironment) {
    const char* saved[3];
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    // A later setenv may invalidate what getenv returned, so the text is copied. The pointer is
    // afterwards only compared with null, to tell an unset variable from an empty one.
    std::string copies[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(names[i]);
        if (saved[i]) copies[i] = saved[i];
    }
    // LC_ALL outranks LC_NUMERIC, which outranks LANG, so a value inherited from the caller has to
    // go first.
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(numericLocaleOfEnvironment(), "de_DE.UTF-8");
    EXPECT_EQ(IcuNumberFormat().decimalSeparator(), ",");
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(numericLocaleOfEnvironment(), "en_GB.UTF-8");
    // The checks above are EXPECT and not ASSERT, so this restoring is reached even when one
    // fails.
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], copies[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

}  // namespace
}  // namespace chromaset
