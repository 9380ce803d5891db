#include "ui/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>

namespace chromaset {
namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
// The write end of the pipe of the instance that handles the signals now.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previous[kSignals.size()];

void onSignal(int number) {
    const int fd = writeEnd;
    if (fd < 0) return;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing to do when the pipe is full: a cancel is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });
    writeEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous[i]);
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[0] < 0) return;
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    writeEnd = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::readPipe() {
    unsigned char bytes[16];
    ssize_t count;
    int last = 0;
    while ((count = ::read(pipe_[0], bytes, sizeof bytes)) > 0) last = bytes[count - 1];
    if (last != 0) emit received(last);
}

}  // namespace chromaset
