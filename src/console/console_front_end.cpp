// SPDX-License-Identifier: MIT
#include "console/console_front_end.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <vector>

#include "console/display_width.h"

namespace chromaset {
namespace {

volatile std::sig_atomic_t resized = 0;

#ifdef _WIN32
std::size_t terminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return static_cast<std::size_t>(columns);
    }
    return 80;
}

bool errorIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}
#else
void onResize(int) {
    resized = 1;
}

// The terminal's width in columns; 80 when it does not say.
std::size_t terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}
#endif

}  // namespace

#ifdef _WIN32
ConsoleFrontEnd::ConsoleFrontEnd(TerminationSignalSource terminationSource)
    : termination_(terminationSource), terminal_(errorIsConsole()) {
    if (terminal_) {
        // The progress line is rewritten in place with the console's escape sequences.
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        DWORD mode = 0;
        if (GetConsoleMode(error, &mode)) {
            SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        }
        columns_ = terminalColumns();
    }
}

ConsoleFrontEnd::~ConsoleFrontEnd() = default;
#else
ConsoleFrontEnd::ConsoleFrontEnd(TerminationSignalSource terminationSource)
    : termination_(terminationSource), terminal_(::isatty(STDERR_FILENO) == 1) {
    if (terminal_) {
        // The progress line follows the terminal's width as it changes.
        struct sigaction resize {};
        resize.sa_handler = onResize;
        sigemptyset(&resize.sa_mask);
        resize.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &resize, nullptr);
        columns_ = terminalColumns();
    }
}

ConsoleFrontEnd::~ConsoleFrontEnd() {
    if (terminal_) std::signal(SIGWINCH, SIG_DFL);
}
#endif

void ConsoleFrontEnd::endLine() {
    if (lineOpen_) std::fputc('\n', stderr);
    lineOpen_ = false;
}

StepEnd ConsoleFrontEnd::showMessage(const std::string& text, const std::string& title) {
    endLine();
    if (title.empty() || title == "Chromaset") {
        std::fprintf(stderr, "Chromaset: %s\n", text.c_str());
    } else {
        std::fprintf(stderr, "Chromaset: %s: %s\n", title.c_str(), text.c_str());
    }
    std::fflush(stderr);
    return StepEnd::Continue;
}

void ConsoleFrontEnd::showWarning(const std::string& text) {
    endLine();
    UserInterface::showWarning(text);
}

StepEnd ConsoleFrontEnd::showMessageWithDetail(const std::string& text, const std::string& title,
                                               const std::string& detail) {
    return showMessage(detail.empty() ? text : text + " (" + detail + ")", title);
}

StepEnd ConsoleFrontEnd::copyAboutToBegin() {
    // A signal that came while the run started ends it before the copy begins.
    return progressShown_ ? StepEnd::Continue : actOnTerminationSignal();
}

void ConsoleFrontEnd::showProgressWindow() {
    if (progressShown_) return;
    progressShown_ = true;
    everShown_ = true;
    label_.clear();
    percent_ = "0%";
    lastPrinted_.clear();
}

void ConsoleFrontEnd::setProgressLabel(const std::string& text) {
    label_ = text;
}

void ConsoleFrontEnd::setProgressPercent(const std::string& text) {
    percent_ = text;
    printProgress();
}

void ConsoleFrontEnd::printProgress() {
    if (terminal_) {
        if (resized) {
            resized = 0;
            columns_ = terminalColumns();
        }
        // One line, rewritten in place and cleared to its end, cut by display width to one
        // column less than the terminal is wide, so that it never wraps.
        const std::size_t width = columns_ > 1 ? columns_ - 1 : 1;
        const std::string line = elideToWidth("Chromaset: " + percent_ + " " + label_, width);
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        std::fflush(stderr);
        lineOpen_ = true;
        return;
    }
    // Plain lines: one per percentage step, not one per file.
    if (percent_ == lastPrinted_) return;
    lastPrinted_ = percent_;
    std::fprintf(stderr, "Chromaset: %s %s\n", percent_.c_str(), label_.c_str());
}

void ConsoleFrontEnd::closeProgressWindow() {
    // The line stays until the run's closing line replaces it.
    progressShown_ = false;
}

void ConsoleFrontEnd::finish(int exitStatus) {
    if (!everShown_) return;
    const char* outcome = cancelled_        ? "installation cancelled"
                          : exitStatus == 0 ? "installation completed"
                                            : "installation failed";
    if (lineOpen_) std::fputs("\r\033[K", stderr);
    lineOpen_ = false;
    std::fprintf(stderr, "Chromaset: %s\n", texts_(outcome).c_str());
    std::fflush(stderr);
}

StepEnd ConsoleFrontEnd::processPendingEvents() {
    // A new width is taken at once, not at the next step.
    if (resized && lineOpen_ && progressShown_) printProgress();
    return actOnTerminationSignal();
}

StepEnd ConsoleFrontEnd::actOnTerminationSignal() {
    if (!events_ || !termination_.take) return StepEnd::Continue;
    const int signalNumber = termination_.take();
    if (signalNumber == 0) return StepEnd::Continue;
    cancelled_ = true;
    // Nobody is there to confirm: a signal to end is the confirmed cancel.
    return events_->terminationRequested(terminationSignalName(signalNumber));
}

void ConsoleFrontEnd::waitForUser() {
    if (!events_) return;
    if (selection_) {
        // A name that matches nothing is said; the run goes on with what did match.
        std::vector<std::string> problems;
        const StepEnd selected = events_->selectionRequested(*selection_, problems);
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "Chromaset: CHROMASET_SELECT: %s\n", problem.c_str());
        }
        if (!goesOn(selected)) return;
    }
    // Without windows no one can choose again: Next ends the run whatever it returns.
    static_cast<void>(events_->nextClicked());
}

}  // namespace chromaset
