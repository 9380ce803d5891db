// SPDX-License-Identifier: MIT
// The installation source: marker, start-up texts, font file, size lists, ICC profile sets,
// colour-space folders, density curves, PPD folders and XML descriptions.
#pragma once

#include <filesystem>

#include "catalog.h"

namespace chromaset::sample {

void writeSourceTree(const Catalog& catalog, const std::filesystem::path& source);

}  // namespace chromaset::sample
