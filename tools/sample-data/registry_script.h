// SPDX-License-Identifier: MIT
// A shell script that prepares the registry for an installer-mode run on the sample data.
#pragma once

#include <filesystem>

#include "catalog.h"

namespace chromaset::sample {

// The script runs "$CHROMASET_REG" (default chromaset-reg); the package's lists name the sets
// of the first two models.
void writeRegistryScript(const Catalog& catalog, const std::filesystem::path& source,
                         const std::filesystem::path& target, const std::filesystem::path& file);

}  // namespace chromaset::sample
