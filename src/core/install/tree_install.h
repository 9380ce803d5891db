// Installing from the model tree's selection: recording it in the registry lists, or copying
// the selected sets.
#pragma once

#include <cstdint>

#include "core/session.h"

namespace chromaset {

// Rewrites the ICC and TRC lists from the selection; copies nothing.
int16_t iccSetRegOnSelect(Session& session);
// Copies the folders and PPD files of the selected sets.
int16_t iccCopyOnSelect(Session& session);

}  // namespace chromaset
