// The Next action: installs by list state and launch mode, then ends the program.
#pragma once

#include "core/session.h"

namespace chromaset {

// Never returns: every path ends the program.
[[noreturn]] void installOnNext(Session& session);

}  // namespace chromaset
