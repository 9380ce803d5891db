// SPDX-License-Identifier: MIT
// The target application folder: its configuration file and one model file per printer.
#pragma once

#include <filesystem>

#include "catalog.h"

namespace chromaset::sample {

void writeTargetTree(const Catalog& catalog, const std::filesystem::path& target);

}  // namespace chromaset::sample
