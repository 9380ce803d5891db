// SPDX-License-Identifier: MIT
// The signals that end a run, on the Windows console: Ctrl+C, Ctrl+Break and the console's
// close, logoff and shutdown, taken by one console control handler. The handler only records
// the event; the front end takes it between two files, as it takes SIGINT on POSIX, so a
// console event is the same confirmed cancel. There is nothing to block on Windows: the
// handler stands from the first call on and records what comes until it is taken.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/signals/termination_signals.h"

namespace chromaset {
namespace {

std::atomic<int> pending{0};
std::atomic<bool> installed{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    pending.store(closing ? SIGTERM : SIGINT);
    // For a close Windows ends the process once the handler returns: it waits for the run to
    // end its cancel first (the process exits meanwhile, or Windows' own limit ends it).
    if (closing) Sleep(10000);
    return TRUE;
}

void install() {
    if (!installed.exchange(true)) SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace

void blockTerminationSignals() {
    install();
}

bool installTerminationHandler() {
    install();
    return true;
}

TerminationSignalSource terminationSignals() {
    if (!installed.load()) return {};
    return TerminationSignalSource{-1, &takeTerminationSignal};
}

int takeTerminationSignal() {
    return pending.exchange(0);
}

void removeTerminationHandler() {
    if (installed.exchange(false)) SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

}  // namespace chromaset
