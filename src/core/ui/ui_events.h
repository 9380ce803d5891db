// SPDX-License-Identifier: MIT
// What the windows' buttons call in the core. Each handler returns how the run goes on: a
// front end that sees StepEnd::RunEnded closes its windows and leaves its event loop (see
// program_end.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/startup/program_end.h"

namespace chromaset {

class UiEvents {
  public:
    virtual ~UiEvents() = default;

    virtual StepEnd mainCancelClicked() = 0;      // the main window's Cancel
    virtual StepEnd nextClicked() = 0;            // the main window's Next
    virtual StepEnd progressCancelClicked() = 0;  // the progress window's Cancel
    virtual StepEnd confirmYesClicked() = 0;      // the cancel confirmation's Yes
    virtual StepEnd confirmNoClicked() = 0;       // the cancel confirmation's No
    // A signal to end the process came (`signalName`, "SIGTERM"): a cancel that needs no
    // confirmation, at any point of the run.
    virtual StepEnd terminationRequested(const std::string& /*signalName*/) {
        return confirmYesClicked();
    }
    // The model tree: the user asks to toggle a node (its picture clicked, or the space bar
    // on it), and the Reset button.
    virtual StepEnd treeToggleRequested(int32_t /*node*/) { return StepEnd::Continue; }
    virtual StepEnd resetClicked() { return StepEnd::Continue; }
    // A front end without windows hands in the selection it was told to make (lines
    // "MODEL<TAB>SET", "MODEL<TAB>*"); it replaces the tree's. `problems` gets one line per
    // request that could not be read or names no set.
    virtual StepEnd selectionRequested(const std::string& /*text*/,
                                       std::vector<std::string>& /*problems*/) {
        return StepEnd::Continue;
    }
};

}  // namespace chromaset
