// SPDX-License-Identifier: MIT
// Numbers as the user's regional settings write them. The core formats the figures itself
// and asks this interface only for the two separators; the platform answers from the user's
// locale, tests with fixed ones.
#pragma once

#include <string>

namespace chromaset {

class NumberFormat {
  public:
    virtual ~NumberFormat() = default;
    // The text between groups of three digits ("," in English, "." in German).
    virtual std::string groupingSeparator() const = 0;
    // The text before the decimals ("." in English, "," in German).
    virtual std::string decimalSeparator() const = 0;
};

class FixedNumberFormat : public NumberFormat {
  public:
    FixedNumberFormat(std::string grouping, std::string decimal)
        : grouping_(std::move(grouping)), decimal_(std::move(decimal)) {}
    std::string groupingSeparator() const override { return grouping_; }
    std::string decimalSeparator() const override { return decimal_; }

  private:
    std::string grouping_;
    std::string decimal_;
};

// `value` with at least one digit before the decimal separator, the digits grouped by three
// and exactly `decimals` decimals, rounded: "#,##0.00" is decimals 2, "#,##0" decimals 0.
std::string formatGrouped(double value, int decimals, const NumberFormat& format);

}  // namespace chromaset
