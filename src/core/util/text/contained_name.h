// SPDX-License-Identifier: MIT
// Names that come from outside input (registry lists, the configuration, model records, the
// language, the PPD folder name) are joined to a folder of ours. One that would lead out of
// that folder names nothing.
#pragma once

#include <string_view>

#include "core/util/text/path_text.h"

namespace chromaset {

// True when `name` is absolute or has a ".." level, so that joining it to a folder would
// name something outside that folder. Both separators count, since either may reach the
// file system on some platform.
bool leadsOutside(std::string_view name);

}  // namespace chromaset
