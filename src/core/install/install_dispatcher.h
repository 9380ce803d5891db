// SPDX-License-Identifier: MIT
// The Next action: installs by list state and launch mode, writes "1" as the result value and
// ends the program; a failure ends it through the failure exit instead.
#pragma once

#include "core/session.h"

namespace chromaset {

// Never returns: every path ends the program.
[[noreturn]] void installOnNext(Session& session);

}  // namespace chromaset
