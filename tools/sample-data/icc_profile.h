// SPDX-License-Identifier: MIT
// Real ICC profiles written by LittleCMS: printer output profiles and the colour-space
// profiles of the RGB, CMYK and Gray folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog.h"

namespace chromaset::sample {

using Bytes = std::vector<unsigned char>;

struct PrinterProfileRequest {
    std::string description;  // also the measurement table's descriptor
    std::string modelName;
    DeviceSpace space = DeviceSpace::Rgb;
    Media media;
    double shadowShift = 0;         // the print mode's deeper shadows, 0 to about 0.05
    std::uint64_t targetBytes = 0;  // about this size, through the measurement data it carries
    std::uint64_t seed = 0;
    // The profile's size without its measurement data, when known from a profile of the same
    // kind (0: measured, which costs a pass over the tables).
    std::uint64_t baseBytes = 0;
};

struct PrinterProfile {
    Bytes bytes;
    std::uint64_t baseBytes;  // without the measurement data
};

// An output profile (version 4.3, Lab connection space) with AToB and BToA tables for the
// three intents and its characterization data.
PrinterProfile printerProfile(const PrinterProfileRequest& request);

struct NamedProfile {
    std::string fileName;
    Bytes bytes;
};

// The profiles of one colour-space folder: "RGB", "CMYK" or "Gray".
std::vector<NamedProfile> colourSpaceProfiles(const std::string& space);

}  // namespace chromaset::sample
