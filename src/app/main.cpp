// chromaset: installs colour profiles into a printing application's folder.
//
// The whole argument text is the target application's folder; without one the user is asked.
// CHROMASET_UNATTENDED=1 runs without windows. The exit status follows the result value the
// host installer reads: 0 when it says "1", 2 when it says "2".
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/run_installer.h"
#include "console/console_front_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "platform/files/posix_file_system.h"
#include "platform/registry/sqlite_hive.h"
#include "platform/text/icu_text_decoder.h"
#include "ui/qt_front_end.h"

namespace {

const char kUsage[] =
    "Usage: chromaset [TARGET-FOLDER]\n"
    "Installs colour profiles (ICC folders, density curves, PPD files, XML descriptions)\n"
    "from the installation source into the target application's folder.\n"
    "\n"
    "With TARGET-FOLDER it installs what the host installer's package lists name; without\n"
    "it, it asks for the folder.\n"
    "\n"
    "Environment:\n"
    "  CHROMASET_UNATTENDED=1   run without windows; messages go to standard error\n"
    "  CHROMASET_HKCU, CHROMASET_HKLM   the registry files of the user and the machine\n"
    "  CHROMASET_LOG=FILE       append a line for every change made and the outcome\n"
    "\n"
    "Exit status: 0 when the installation completed, 2 when it failed or was cancelled.\n";

std::string joinArguments(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// The registry of the run, for the one failure that cannot be caught: Qt ends the process when
// it cannot open the display. The host must then read "2", not a stale value.
chromaset::RegistryHive* failureHive = nullptr;
// Until the application object stands, warnings are kept: the last one says why it failed.
bool windowSystemReady = false;
QString lastEarlyWarning;

void handleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        const QString reason = lastEarlyWarning.isEmpty() ? message : lastEarlyWarning;
        std::fprintf(stderr,
                     "Chromaset: no window can be shown (%s); set CHROMASET_UNATTENDED=1 to "
                     "install without windows.\n",
                     reason.toLocal8Bit().constData());
        if (failureHive) {
            chromaset::writeRegValue(chromaset::layout::kInstallKey, *failureHive,
                                     chromaset::layout::kResultValue,
                                     chromaset::layout::kResultFailed);
            failureHive->flush();
        }
        chromaset::logEvent("outcome", "window system unusable, result 2");
        std::_Exit(2);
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

std::string currentFolder() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    return error ? std::string("/") : folder;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chromaset;
    const std::string arguments = joinArguments(argc, argv);
    if (arguments == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments == "--version") {
        std::printf("chromaset %s\n", CHROMASET_VERSION);
        return 0;
    }
    if (const char* log = std::getenv("CHROMASET_LOG"); log && *log) {
        if (!openEventLog(log)) std::fprintf(stderr, "Chromaset: cannot write the log %s\n", log);
    }

    std::unique_ptr<RegistryHive> currentUser = openSqliteHive(currentUserHivePath());
    std::unique_ptr<RegistryHive> localMachine = openSqliteHive(localMachineHivePath());
    Registry registry{*currentUser, *localMachine};

    PosixFileSystem fileSystem;
    IcuTextDecoder textDecoder;
    RunContext context{registry, arguments, currentFolder(), fileSystem, textDecoder};
    const char* unattended = std::getenv("CHROMASET_UNATTENDED");
    int status;
    if (unattended && std::strcmp(unattended, "1") == 0) {
        ConsoleFrontEnd frontEnd;
        status = runInstaller(
            context, frontEnd, [&](UiEvents& events) { frontEnd.setEvents(&events); }, nullptr);
    } else if (!haveDisplay()) {
        std::fputs(
            "Chromaset: no display is available; set CHROMASET_UNATTENDED=1 to install "
            "without windows.\n",
            stderr);
        writeRegValue(layout::kInstallKey, registry.currentUser, layout::kResultValue,
                      layout::kResultFailed);
        logEvent("outcome", "no display, result 2");
        status = 2;
    } else {
        failureHive = &registry.currentUser;
        qInstallMessageHandler(handleQtMessage);
        QApplication application(argc, argv);
        windowSystemReady = true;
        QtFrontEnd frontEnd;
        status = runInstaller(
            context, frontEnd, [&](UiEvents& events) { frontEnd.setEvents(&events); },
            [&] { frontEnd.runUntilEnded(); });
    }
    currentUser->flush();
    localMachine->flush();
    return status;
}
