// Installing from the model tree's selection: recording it in the registry lists, or copying
// the selected sets.
#pragma once

#include <cstdint>

#include "core/session.h"

namespace chromaset {

// Not built yet (there is no model tree to select from): both end the run through the
// failure exit, never returning. Once the tree is there, the first rewrites the ICC and TRC
// lists from the selection and copies nothing; the second copies the folders and PPD files of
// the selected sets.
[[noreturn]] int16_t iccSetRegOnSelect(Session& session);
[[noreturn]] int16_t iccCopyOnSelect(Session& session);

}  // namespace chromaset
