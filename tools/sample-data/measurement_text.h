// SPDX-License-Identifier: MIT
// The characterization data a printer profile carries: a CGATS table of measured patches,
// each the device values printed and the Lab values measured.
#pragma once

#include <cstdint>
#include <string>

#include "catalog.h"
#include "device_model.h"

namespace chromaset::sample {

// A measurement table of about `bytes` bytes (at least a few patches), its Lab values taken
// from `toLab` at random grid nodes with a little measurement noise.
std::string measurementText(const LookupTable& toLab, DeviceSpace space,
                            const std::string& descriptor, std::uint64_t bytes, std::uint64_t seed);

}  // namespace chromaset::sample
