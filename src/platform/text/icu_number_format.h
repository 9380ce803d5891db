// SPDX-License-Identifier: MIT
// The user's regional number separators, from ICU's data for the locale that the environment
// names for numbers (LC_ALL, else LC_NUMERIC, else LANG).
#pragma once

#include <string>
#include <string_view>

#include "core/tree/number_format.h"

namespace chromaset {

class IcuNumberFormat : public NumberFormat {
  public:
    // The locale the environment names; "C", "POSIX" or none give ICU's POSIX English.
    IcuNumberFormat();
    // A locale by its POSIX name ("de_DE.UTF-8", "fr_FR@euro", "en_US").
    explicit IcuNumberFormat(std::string_view posixLocale);

    std::string groupingSeparator() const override { return grouping_; }
    std::string decimalSeparator() const override { return decimal_; }

  private:
    std::string grouping_ = ",";
    std::string decimal_ = ".";
};

// The POSIX locale name the environment gives for numbers.
std::string numericLocaleOfEnvironment();

}  // namespace chromaset
