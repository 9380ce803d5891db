// SPDX-License-Identifier: MIT
// What the windows' buttons call in the core. Any handler may end the program by throwing
// ProgramEnded; a front end catches it where its toolkit gives control back (see
// UserInterface::processPendingEvents) and never lets it pass through toolkit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chromaset {

class UiEvents {
  public:
    virtual ~UiEvents() = default;

    virtual void mainCancelClicked() = 0;      // the main window's Cancel
    virtual void nextClicked() = 0;            // the main window's Next
    virtual void progressCancelClicked() = 0;  // the progress window's Cancel
    virtual void confirmYesClicked() = 0;      // the cancel confirmation's Yes
    virtual void confirmNoClicked() = 0;       // the cancel confirmation's No
    // A signal to end the process came (`signalName`, "SIGTERM"): a cancel that needs no
    // confirmation, at any point of the run.
    virtual void terminationRequested(const std::string& /*signalName*/) { confirmYesClicked(); }
    // The model tree: the user asks to toggle a node (its picture clicked, or the space bar
    // on it), and the Reset button.
    virtual void treeToggleRequested(int32_t /*node*/) {}
    virtual void resetClicked() {}
    // A front end without windows hands in the selection it was told to make (lines
    // "MODEL<TAB>SET", "MODEL<TAB>*"); it replaces the tree's. Returns one line per request
    // that could not be read or names no set.
    virtual std::vector<std::string> selectionRequested(const std::string& /*text*/) { return {}; }
};

}  // namespace chromaset
