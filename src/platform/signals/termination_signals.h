// SPDX-License-Identifier: MIT
// The signals that end a run (SIGINT, SIGTERM, SIGHUP), handled once for the whole process.
// The program blocks them before it does anything else, writes its result value as "2", and
// only then installs the one handler and unblocks them: a signal in between waits, and is
// taken as soon as the handler stands. The handler writes the signal's number into a pipe;
// the front ends take it from there (the unattended one between two files, the windowed one
// from its event loop, through the pipe's read end), and so does the program itself at its
// start.
#pragma once

#include <csignal>

namespace chromaset {

// What a front end needs to watch for the signals: a descriptor that is readable while a
// signal waits, and the call that takes it. Plain data, so that the windowed front end's
// module is handed it without linking this layer.
struct TerminationSignalSource {
    int descriptor = -1;
    // The signal that came (the last one, when several came), or 0; the pipe is emptied.
    int (*take)() = nullptr;
};

// Blocks the three signals in the calling thread, and so in every thread it starts later.
void blockTerminationSignals();
// Installs the handler and unblocks the signals; one that came while they were blocked is in
// the pipe when this returns. False when the pipe cannot be made: the signals are then
// unblocked with their default action, which ends the process.
bool installTerminationHandler();
// The pipe's read end and the call that takes a signal from it; an empty source before the
// handler is installed.
TerminationSignalSource terminationSignals();
// The signal that came since the last call, or 0.
int takeTerminationSignal();
// Gives the signals their default action again and closes the pipe.
void removeTerminationHandler();

// "SIGINT", "SIGTERM", "SIGHUP"; "another signal" for any other.
inline const char* terminationSignalName(int number) {
    switch (number) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
#ifdef SIGHUP
        case SIGHUP:
            return "SIGHUP";
#endif
        default:
            return "another signal";
    }
}

}  // namespace chromaset
