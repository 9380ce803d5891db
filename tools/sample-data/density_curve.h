// SPDX-License-Identifier: MIT
// Density (TRC) curve files: per ink channel, the optical density measured for each input
// level on one paper.
#pragma once

#include <cstdint>
#include <string>

namespace chromaset::sample {

// The file name of an ink channel's curve; the black channel is named by the black ink in use.
std::string densityFileName(const std::string& ink, bool matteBlack);
// The curve's text (CR LF line ends), drawn from `seed`.
std::string densityCurveText(const std::string& model, const std::string& media,
                             const std::string& ink, bool matteBlack, std::uint64_t seed);

}  // namespace chromaset::sample
