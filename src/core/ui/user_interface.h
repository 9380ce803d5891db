// SPDX-License-Identifier: MIT
// What the installer needs of a front end. The Qt front end shows real windows; the
// unattended one writes to standard error. The core never sees either directly.
//
// Members that a front end without windows has no use for have default bodies that do
// nothing, so that such a front end, and every test fake, keeps compiling as the interface
// grows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/startup/program_end.h"
#include "core/tree/check_tree.h"
#include "core/ui/folder_picker.h"

namespace chromaset {

enum class WindowId { Main, Progress, Confirmation };

// The texts of the main window that the start-up text file replaces.
enum class MainText {
    Caption,
    Instruction,
    WebsiteNote,
    CertifiedNote,
    Next,
    Cancel,
    Reset,
    SizeLabel
};

// Modes of setWindowTopmost.
inline constexpr int16_t kTopmostBand = -1;  // join the band of topmost windows
inline constexpr int16_t kTopOfBand = 0;     // come to the top of the window's own band

// The windows and controls that the Japanese interface gives its font.
enum class FontTarget {
    MainWindow,
    MainInstruction,
    MainWebsiteNote,
    MainCertifiedNote,
    MainNext,
    MainReset,
    MainSizeLabel,
    Confirmation,
    ConfirmationMessage,
    ConfirmationNo,
    ConfirmationYes,
    WaitWindow,
    WaitLoading,
    WaitCopying,
    WaitCancel,
};

struct ConfirmationTexts {
    std::string question;
    std::string yes;
    std::string no;
};

class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // A message box with the OK button alone and no icon; returns once it is answered, with
    // RunEnded when a handler ended the run while it was open.
    virtual StepEnd showMessage(const std::string& text, const std::string& title) = 0;
    // A warning that asks nothing of the user and stops nothing: one line on standard error,
    // "Chromaset: warning: TEXT". A front end that keeps a line of its own there ends it first.
    virtual void showWarning(const std::string& text) {
        std::fprintf(stderr, "Chromaset: warning: %s\n", text.c_str());
        std::fflush(stderr);
    }

    // The same message with what it is about (a folder, the registry values that led to
    // it), for a front end that can say more than the box: the terminal adds it, a window
    // shows the message as it stands.
    virtual StepEnd showMessageWithDetail(const std::string& text, const std::string& title,
                                          const std::string& /*detail*/) {
        return showMessage(text, title);
    }

    // The main window.
    virtual void setMainText(MainText /*which*/, const std::string& /*text*/) {}
    virtual void setMainWindowVisible(bool /*visible*/) {}
    virtual void setNextEnabled(bool /*enabled*/) {}
    // 1 when done; without windows there is nothing to order, which counts as done.
    virtual int32_t setWindowTopmost(WindowId /*window*/, int16_t /*mode*/) { return 1; }

    // The model tree in the main window (ModelTreeView, its pictures, the busy cursor). Without
    // windows there is nothing to show: the defaults do nothing, and the pictures count as
    // loaded.
    // Loads the check-state pictures into the tree's image list; false when one of them
    // cannot be read.
    virtual bool loadCheckStateImages() { return true; }
    // Shows the tree; its nodes' states change only through the core from then on.
    virtual void showModelTree(CheckTree& /*tree*/) {}
    virtual void repaintMainWindow() {}
    // The busy cursor while the tree is built (kept in place by the busy-cursor timer).
    virtual void beginBusyCursor() {}
    virtual void endBusyCursor() {}
    // The line under the size label (empty: none) and whether the selection is marked as
    // larger than the free space.
    virtual void setFreeSpace(const std::string& /*text*/, bool /*doesNotFit*/) {}
    // Whether the user can still change the tree's selection after a message (the main
    // window is shown): a selection the destination has no room for then returns to the tree.
    virtual bool letsUserChooseAgain() const { return false; }
    // The main window waits for the user: returns when a handler has ended the run (or
    // at once, without windows, for the core to go on as the front end decides).
    virtual void waitForUser() {}

    // A copy is about to open the progress window: a front end that looks for a signal to
    // end only at given points acts on one that came meanwhile (RunEnded when it ended the
    // run). Windows handle such a signal as it comes: Continue.
    virtual StepEnd copyAboutToBegin() { return StepEnd::Continue; }
    // The progress window: created when missing, made visible, shown modeless and activated.
    virtual void showProgressWindow() = 0;
    virtual void setProgressLabel(const std::string& text) = 0;
    virtual void setProgressPercent(const std::string& text) = 0;
    virtual void setProgressRange(double /*maximum*/) {}
    virtual void setProgressValue(double /*value*/) {}
    // Hidden, repainted and unloaded: a later show starts from the design texts again.
    virtual void closeProgressWindow() = 0;

    // The modeless cancel confirmation in the topmost band; showing it while it is open
    // brings the same window forward.
    virtual void showConfirmation(const ConfirmationTexts& /*texts*/) {}
    virtual void closeConfirmation() {}

    // Fonts, for the Japanese interface; a front end without windows keeps only the answers.
    // The name: false when the platform cannot use it at all (an empty name); a name the
    // system lacks is matched to the nearest font it has and is no failure.
    virtual bool setFontName(FontTarget /*target*/, const std::string& name) {
        return !name.empty();
    }
    // The size in points: false when refused (0 or less); the size then stays as it was.
    virtual bool setFontSize(FontTarget /*target*/, double points) { return points > 0; }

    // The language whose start-up texts the run shows ("English" when it has none of its
    // own); a front end that has our own texts in it gives them from then on.
    virtual void setLanguage(const std::string& /*language*/) {}
    // One of our own texts' patterns in that language (see own_texts.h); as it is without.
    virtual std::string translatedPattern(std::string_view pattern) const {
        return std::string(pattern);
    }

    // Lets the windows handle what is pending (clicks, repaints). RunEnded when a handler has
    // ended the run, then or before; the step under way then ends too.
    virtual StepEnd processPendingEvents() = 0;
    // The same while the core waits for work done on another thread (a large file's copy),
    // so that the windows answer at once; called about every 10 ms during such a wait.
    virtual StepEnd processEventsWhileWaiting() { return processPendingEvents(); }

    // The folder picker of interactive mode; nullptr when the front end has none, and the
    // run then takes the proposed folder as an unattended run does.
    virtual FolderPicker* folderPicker() { return nullptr; }
    // Shows `picker` (this front end's or one without windows) until the user has chosen or
    // cancelled; RunEnded when a handler ended the run while it was open.
    virtual StepEnd showFolderPicker(FolderPicker& picker) {
        picker.show();
        return StepEnd::Continue;
    }
};

}  // namespace chromaset
