#include "console/console_front_end.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace chromaset {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd() : terminal_(::isatty(STDERR_FILENO) == 1) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

ConsoleFrontEnd::~ConsoleFrontEnd() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

void ConsoleFrontEnd::showMessage(const std::string& text, const std::string& title) {
    if (progressShown_ && terminal_) std::fputc('\n', stderr);
    if (title.empty() || title == "Chromaset") {
        std::fprintf(stderr, "Chromaset: %s\n", text.c_str());
    } else {
        std::fprintf(stderr, "Chromaset: %s: %s\n", title.c_str(), text.c_str());
    }
    std::fflush(stderr);
}

void ConsoleFrontEnd::showProgressWindow() {
    if (progressShown_) return;
    progressShown_ = true;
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
        // One line, rewritten in place, cut to one column less than the terminal is wide (so
        // that it never wraps), 80 columns when the terminal does not say.
        winsize size{};
        const int columns =
            ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
        const std::size_t width = static_cast<std::size_t>(columns - 1);
        std::string line = "Chromaset: " + percent_ + " " + label_;
        if (line.size() > width) {
            std::size_t cut = width > 3 ? width - 3 : 0;
            // Not inside a UTF-8 sequence.
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            line = line.substr(0, cut) + std::string("...").substr(0, width - cut);
        }
        std::fprintf(stderr, "\r%-*s", static_cast<int>(width), line.c_str());
        std::fflush(stderr);
        return;
    }
    // Plain lines: one per percentage step, not one per file.
    if (percent_ == lastPrinted_) return;
    lastPrinted_ = percent_;
    std::fprintf(stderr, "Chromaset: %s %s\n", percent_.c_str(), label_.c_str());
}

void ConsoleFrontEnd::closeProgressWindow() {
    if (progressShown_ && terminal_) std::fputc('\n', stderr);
    progressShown_ = false;
}

void ConsoleFrontEnd::processPendingEvents() {
    if (!interrupted || !events_) return;
    interrupted = 0;
    // Nobody is there to confirm: an interrupt while copying is the confirmed cancel.
    events_->confirmYesClicked();
}

void ConsoleFrontEnd::waitForUser() {
    if (!events_) return;
    if (selection_) {
        // A name that matches nothing is said; the run goes on with what did match.
        for (const std::string& problem : events_->selectionRequested(*selection_)) {
            std::fprintf(stderr, "Chromaset: CHROMASET_SELECT: %s\n", problem.c_str());
        }
    }
    events_->nextClicked();
}

}  // namespace chromaset
