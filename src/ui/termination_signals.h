// SPDX-License-Identifier: MIT
// The process's signals to end (SIGINT, SIGTERM, SIGHUP) as a Qt signal. The program's one
// handler writes each into a pipe; a socket notifier on its read end emits `received` in
// whichever event loop runs next (the main loop, a message box's, or the pending events a
// copy lets through). Before a source is watched, nothing is received.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "platform/signals/termination_signals.h"

namespace chromaset {

class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    // Watches `source` from now on; a signal that came before is received at the next event
    // loop.
    void watch(const TerminationSignalSource& source);

  signals:
    void received(int signalNumber);

  private:
    TerminationSignalSource source_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace chromaset
