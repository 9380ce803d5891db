// SPDX-License-Identifier: MIT
#include "density_curve.h"

#include <cmath>
#include <cstdio>

#include "random.h"

namespace chromaset::sample {
namespace {

// Writes one ink channel's density curve as tab-separated text: a seeded maximum density and bend
// shape a saturating exponential, which is sampled at evenly spaced input levels.
constexpr int kSteps = 256;

std::string channelName(const std::string& ink, bool matteBlack) {
    if (ink == "Black") {
        return matteBlack ? "Matte Black" : "Photo Black";
    }
    return ink;
}

}  // namespace

std::string densityFileName(const std::string& ink, bool matteBlack) {
    return channelName(ink, matteBlack) + ".trc";
}

std::string densityCurveText(const std::string& model, const std::string& media,
                             const std::string& ink, bool matteBlack, std::uint64_t seed) {
    // The order of the draws is part of the output: maximum first, bend second. Swapping them
    // changes the curve that a seed gives.
    Random random(seed);
    const bool light = ink.starts_with("Light");
    const double dmax = (light ? 0.9 : 1.8) + random.real(0.0, 0.6) - (matteBlack ? 0.25 : 0.0);
    const double bend = random.real(1.5, 3.5);
    const std::string channel = channelName(ink, matteBlack);

    std::string text = "# Density curve: input level to optical density\r\n";
    text += "MODEL\t" + model + "\r\nMEDIA\t" + media + "\r\nCHANNEL\t" + channel + "\r\n";
    char line[64];
    std::snprintf(line, sizeof line, "DMAX\t%.3f\r\nSTEPS\t%d\r\n", dmax, kSteps);
    text += line;
    for (int step = 0; step < kSteps; ++step) {
        const double x = static_cast<double>(step) / (kSteps - 1);
        // Dividing by the value at x = 1 makes the curve start at 0 and end exactly at dmax. With
        // dmax 2 and bend 2, step 51 (x = 0.2) gives 0.7626.
        const double density = dmax * (1 - std::exp(-bend * x)) / (1 - std::exp(-bend));
        std::snprintf(line, sizeof line, "%d\t%.4f\r\n", step, density);
        text += line;
    }
    return text;
}

}  // namespace chromaset::sample
