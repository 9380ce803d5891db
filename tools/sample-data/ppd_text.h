// SPDX-License-Identifier: MIT
// PPD printer description files, one per model and language.
#pragma once

#include <string>
#include <vector>

#include "catalog.h"
#include "startup_texts.h"

namespace chromaset::sample {

// The PPD text in the language's code page (CR LF line ends); `media` are the papers the
// model's sets use.
std::string ppdText(const std::string& modelName, DeviceSpace space,
                    const std::vector<std::string>& media, const Language& language);

}  // namespace chromaset::sample
