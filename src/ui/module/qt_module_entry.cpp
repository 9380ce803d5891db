// SPDX-License-Identifier: MIT
// The windowed front end's module: one C entry point over the Qt front end.
#include <QApplication>
#include <QString>

#include "ui/module/front_end_module.h"
#include "ui/qt_front_end.h"

namespace {

const chromaset::WindowedRunHost* runningHost = nullptr;
// Until the application object stands, warnings are kept: the last one says why it failed.
bool windowSystemReady = false;
QString lastEarlyWarning;

void handleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt ends the process after a fatal message: the program must say why and write its
        // result first.
        const QString reason = lastEarlyWarning.isEmpty() ? message : lastEarlyWarning;
        if (runningHost && runningHost->windowSystemFailed) {
            runningHost->windowSystemFailed(reason.toStdString());
        }
        return;
    }
    // Platform plug-ins note what they cannot do (raising windows offscreen, say); that is no
    // news for the person at the screen.
    if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (!windowSystemReady) {
        lastEarlyWarning = message;
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int chromaset_run_windowed(
    const chromaset::WindowedRunHost* host) {
    runningHost = host;
    qInstallMessageHandler(handleQtMessage);
    int status;
    {
        QApplication application(*host->argc, host->argv);
        windowSystemReady = true;
        chromaset::QtFrontEnd frontEnd;
        frontEnd.watchTerminationSignals(host->terminationSignals);
        status = host->run(frontEnd);
    }
    qInstallMessageHandler(nullptr);
    runningHost = nullptr;
    return status;
}
