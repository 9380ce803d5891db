// SPDX-License-Identifier: MIT
#include "platform/signals/termination_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace chromaset {
namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
int pipeEnds[2] = {-1, -1};
// The write end as the handler reads it.
volatile sig_atomic_t writeEnd = -1;

void onSignal(int number) {
    const int saved = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        // A full pipe already holds a signal waiting to be taken.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals) sigaddset(&set, number);
    return set;
}

void setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A signal interrupts no read or write of the program: those go on, and the pipe says
    // what came.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace

void blockTerminationSignals() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool installTerminationHandler() {
    const sigset_t set = terminationSet();
    bool installed = pipeEnds[0] >= 0;
    if (!installed && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        writeEnd = pipeEnds[1];
        setDisposition(onSignal);
        installed = true;
    }
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return installed;
}

TerminationSignalSource terminationSignals() {
    TerminationSignalSource source;
    if (pipeEnds[0] < 0) return source;
    source.descriptor = pipeEnds[0];
    source.take = takeTerminationSignal;
    return source;
}

int takeTerminationSignal() {
    if (pipeEnds[0] < 0) return 0;
    unsigned char bytes[16];
    int last = 0;
    ssize_t count;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) last = bytes[count - 1];
    return last;
}

void removeTerminationHandler() {
    if (pipeEnds[0] < 0) return;
    setDisposition(SIG_DFL);
    writeEnd = -1;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

}  // namespace chromaset
