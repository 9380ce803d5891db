// SPDX-License-Identifier: MIT
// The XML description files: which papers a package offers, for which models.
#pragma once

#include <string>

#include "catalog.h"

namespace chromaset::sample {

// The description file `fileName` of the catalog ("photo.xml" lists the photo papers, ...,
// "media-catalog.xml" every set).
std::string xmlDescription(const Catalog& catalog, const std::string& fileName);

}  // namespace chromaset::sample
