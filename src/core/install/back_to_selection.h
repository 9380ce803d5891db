// SPDX-License-Identifier: MIT
// A copy by tree selection that the destination has no room for, where the user can change
// the selection: the message is shown, nothing is copied, and the Next action returns to the
// tree (StepEnd::BackToSelection) instead of ending the run. Without windows no one can choose
// again: the run ends with "2" as any failed copy does.
#pragma once

#include <string>

#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/program_end.h"

namespace chromaset {

// Shows `message` and returns BackToSelection where the front end lets the user choose
// again; otherwise ends the run through the failure exit with it (RunEnded). A run ended
// while the message was open gives RunEnded too.
StepEnd refuseSelectionThatDoesNotFit(const Services& services, RunRecord& record,
                                      const std::string& message);

}  // namespace chromaset
