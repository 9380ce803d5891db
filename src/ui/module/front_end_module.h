// SPDX-License-Identifier: MIT
// The boundary between the program and its windowed front end, which lives in a module the
// program loads at run time (so that an unattended run never loads Qt). This header holds
// no Qt: the program includes it, and the module's one entry point implements it.
#pragma once

#include <functional>
#include <string>

#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"
#include "platform/signals/termination_signals.h"

namespace chromaset {

// The module's file, beside the program or in the installed components' folder.
inline constexpr char kQtModuleFile[] = "libchromaset_qt.so";
// A full path that replaces the module's (for tests and for a front end of one's own).
inline constexpr char kQtModuleVariable[] = "CHROMASET_QT_MODULE";
// The entry point's name, of type WindowedEntry.
inline constexpr char kQtModuleEntry[] = "chromaset_run_windowed";

// A front end with windows, as the program sees it.
class WindowedFrontEnd : public UserInterface {
  public:
    // Hands the windows' buttons the core's handlers.
    virtual void setEvents(UiEvents* events) = 0;
};

// What the program hands the module.
struct WindowedRunHost {
    int* argc = nullptr;
    char** argv = nullptr;
    // Runs the installation with the front end the module made; gives the exit status.
    std::function<int(WindowedFrontEnd&)> run;
    // The window system cannot be used (the display cannot be opened). Must not return: the
    // toolkit cannot go on. `reason` is the toolkit's own explanation.
    std::function<void(const std::string& reason)> windowSystemFailed;
    // The program's one handler of the signals to end; the windows take them from here.
    TerminationSignalSource terminationSignals;
};

// Makes the toolkit's application object and the windows, calls host.run and gives its exit
// status.
using WindowedEntry = int (*)(const WindowedRunHost* host);

}  // namespace chromaset
