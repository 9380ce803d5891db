// SPDX-License-Identifier: MIT
// A copy by tree selection that the destination has no room for, where the user can change
// the selection: the message is shown, nothing is copied, and the Next action returns to the
// tree instead of ending the run. Without windows no one can choose again: the run ends with
// "2" as any failed copy does.
#pragma once

#include <string>

#include "core/session.h"

namespace chromaset {

// What the Next action catches to return to the tree; no std::exception, so that no handler
// of unexpected errors takes it for one.
struct BackToSelection {};

// Shows `message` and throws BackToSelection where the front end lets the user choose again;
// otherwise ends the run through the failure exit with it.
[[noreturn]] void refuseSelectionThatDoesNotFit(Session& session, const std::string& message);

}  // namespace chromaset
