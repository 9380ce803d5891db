// SIGINT, SIGTERM and SIGHUP turned into a Qt signal: the handlers write a byte to a pipe,
// and a socket notifier on its other end emits `received` in whichever event loop runs next
// (the main loop, a message box's, or the pending events a copy lets through).
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace chromaset {

class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    // Installs the handlers; the earlier ones come back on destruction.
    TerminationSignals();
    ~TerminationSignals() override;

  signals:
    void received(int signalNumber);

  private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace chromaset
