// SPDX-License-Identifier: MIT
// How a printer's device values relate to colour on a given paper, as the two colour lookup
// tables of an output profile: device values to Lab, and Lab to device values.
#pragma once

#include <cstdint>
#include <vector>

#include "catalog.h"

namespace chromaset::sample {

// A colour lookup table: gridPoints^inputs entries of `outputs` 16-bit values each, in the
// order LittleCMS stores them (first input channel varies slowest).
struct LookupTable {
    unsigned gridPoints = 0;
    unsigned inputs = 0;
    unsigned outputs = 0;
    std::vector<std::uint16_t> values;
};

struct DeviceTables {
    LookupTable toLab;    // device values to Lab (encoded as in ICC version 4)
    LookupTable fromLab;  // Lab to device values
};

// The tables of one kind of device on one paper; computed once per paper and kept (safe to
// call from several threads).
const DeviceTables& deviceTables(DeviceSpace space, const Media& media);

// A print mode's deeper shadows: moves the Lab table's lightness towards black by `shift`
// (0 to about 0.05) and the device table to less ink accordingly.
DeviceTables withShadowShift(const DeviceTables& base, DeviceSpace space, double shift);

}  // namespace chromaset::sample
