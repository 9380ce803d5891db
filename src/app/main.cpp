// SPDX-License-Identifier: MIT
// chromaset: installs colour profiles into a printing application's folder.
//
// The whole argument text is the target application's folder; without one the user is asked.
// CHROMASET_UNATTENDED=1 runs without windows. The exit status follows the result value the
// host installer reads: 0 when it says "1", 2 when it says "2".
//
// The program links no toolkit: the windowed front end is a module (libchromaset_qt.so)
// loaded only when a window is to be shown, so an unattended run never loads Qt.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/admin_run.h"
#include "app/run_installer.h"
#include "console/console_front_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/log/log_file.h"
#include "platform/machine/posix_machine.h"
#include "platform/registry/sqlite_hive.h"
#include "platform/signals/termination_signals.h"
#include "platform/text/icu_text_decoder.h"
#include "ui/module/front_end_module.h"

namespace {

const char kUsage[] =
    "Usage: chromaset [--dry-run] [--report FILE] [TARGET-FOLDER]\n"
    "       chromaset --help | -h | --version\n"
    "Installs colour profiles (ICC folders, density curves, PPD files, XML descriptions)\n"
    "from the installation source into the target application's folder.\n"
    "\n"
    "With TARGET-FOLDER (a folder that exists) it installs what the host installer's package\n"
    "lists name. A folder whose name starts with \"-\" is given as ./-name.\n"
    "\n"
    "Without it, it asks for the target application's folder in a folder picker (an\n"
    "unattended run takes the folder proposed: the package's UserPath, else the Program Files\n"
    "folder). The folder must hold Program/Pigmenta.dll and OutputDrivers/; its configuration\n"
    "names the package, which is registered with its lists when it is new. Started from the\n"
    "installation source's Install folder, it finds the source there.\n"
    "\n"
    "  --dry-run        print what would be installed, replaced and skipped; change nothing\n"
    "  --report FILE    write a JSON summary of the run (also of a failed run) to FILE\n"
    "\n"
    "Environment:\n"
    "  CHROMASET_UNATTENDED=1   run without windows; messages go to standard error\n"
    "  CHROMASET_HKCU=FILE      the user's registry file\n"
    "                           (default ~/.config/chromaset/hkcu.sqlite)\n"
    "  CHROMASET_HKLM=FILE      the machine's registry file\n"
    "                           (default " CHROMASET_MACHINE_HIVE
    ")\n"
    "  CHROMASET_LOG=FILE       append a line for every change made and the outcome (default\n"
    "                           $XDG_STATE_HOME/chromaset/chromaset.log; empty: no log)\n"
    "  CHROMASET_SELECT=LINES   without windows, the sets to install in tree mode: one\n"
    "                           MODEL<TAB>SET a line, MODEL<TAB>* for all of a model\n"
    "  CHROMASET_CODEPAGE=N     the code page of the source's legacy text files\n"
    "  CHROMASET_QT_MODULE=FILE        the window module instead of libchromaset_qt.so\n"
    "  CHROMASET_CONFIG_LIBRARY=FILE   the configuration library instead of libquorvel.so\n"
    "  CHROMASET_MODEL_LIBRARY=FILE    the model-information library instead of\n"
    "                                  libqelinfo.so\n"
    "  LC_ALL, LC_NUMERIC, LANG the locale of the size label's digit grouping and decimals\n"
    "\n"
    "Exit status: 0 when the installation completed, 2 when it failed or was cancelled.\n"
    "More in the manual: man chromaset.\n";

// What is wrong with an argument text that starts with "-" and is no option: a known option
// with more text after it, or an unknown first word.
std::string optionProblem(const std::string& arguments) {
    const std::size_t blank = arguments.find(' ');
    const std::string first = arguments.substr(0, blank);
    if (first == "--help" || first == "-h" || first == "--version") {
        return first + " takes nothing after it; \"" + arguments.substr(blank + 1) +
               "\" was given as well";
    }
    return "unknown option " + first;
}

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

std::string currentFolder() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    return error ? std::string("/") : folder;
}

// The administrator's side of the run: options, log, report.
chromaset::AdminRun* adminRun = nullptr;

// A run that cannot start; the result value says "2" already.
int failBeforeStart(const std::string& reason) {
    chromaset::logEvent("outcome", reason + ", result 2");
    if (adminRun) adminRun->failed(reason);
    return 2;
}

// The registry of a windowed run, for the one failure that cannot be caught: Qt ends the
// process when it cannot open the display. The host must then read "2", not a stale value.
chromaset::RegistryHive* failureHive = nullptr;

[[noreturn]] void windowSystemFailed(const std::string& reason) {
    std::fprintf(stderr,
                 "Chromaset: no window can be shown (%s); set CHROMASET_UNATTENDED=1 to install "
                 "without windows.\n",
                 reason.c_str());
    if (failureHive) {
        chromaset::writeRegValue(chromaset::layout::kInstallKey, *failureHive,
                                 chromaset::layout::kResultValue, chromaset::layout::kResultFailed);
        failureHive->flush();
    }
    chromaset::logEvent("outcome", "window system unusable, result 2");
    if (adminRun) {
        adminRun->failed("no window can be shown (" + reason + ")");
        adminRun->finish(2);
    }
    std::_Exit(2);
}

// Loads the windowed front end's module and runs the installation in it.
int runWindowed(const chromaset::RunContext& context, chromaset::DlComponentLoader& loader,
                int& argc, char** argv) {
    using namespace chromaset;
    const std::string path = loader.componentPath(kQtModuleFile, kQtModuleVariable);
    std::unique_ptr<ComponentLibrary> module = loader.load(path, {kQtModuleEntry});
    if (!module) {
        std::fprintf(stderr,
                     "Chromaset: the window front end cannot be loaded (%s); set "
                     "CHROMASET_UNATTENDED=1 to install without windows.\n",
                     loader.lastError().c_str());
        return failBeforeStart("window front end not loaded");
    }
    auto entry = reinterpret_cast<WindowedEntry>(module->function(kQtModuleEntry));
    if (!context.dryRun) failureHive = &context.registry.currentUser;
    WindowedRunHost host;
    host.argc = &argc;
    host.argv = argv;
    host.run = [&](WindowedFrontEnd& frontEnd) {
        return runInstaller(context, frontEnd,
                            [&](UiEvents& events) { frontEnd.setEvents(&events); });
    };
    host.windowSystemFailed = windowSystemFailed;
    host.terminationSignals = terminationSignals();
    const int status = entry(&host);
    failureHive = nullptr;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chromaset;
    // Before anything else: a signal to end waits until the result value says "2" and the one
    // handler stands, so that neither a stale "1" nor the default action ends the run.
    blockTerminationSignals();
    const std::string wholeText = joinArguments(argc, argv);
    if (wholeText == "--help" || wholeText == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (wholeText == "--version") {
        std::printf("chromaset %s\n", CHROMASET_VERSION);
        return 0;
    }
    // A reader of the log that goes away must cost log lines, not the run.
    std::signal(SIGPIPE, SIG_IGN);
    AdminOptions options = parseAdminOptions(argc, argv);
    const std::string arguments = options.folderText;
    const bool dryRun = options.dryRun;
    const std::string optionError = options.error;
    AdminRun admin(std::move(options), wholeText);
    adminRun = &admin;

    std::unique_ptr<RegistryHive> currentUser = openSqliteHive(currentUserHivePath());
    std::unique_ptr<RegistryHive> localMachine = openSqliteHive(localMachineHivePath());
    currentUser->setRootName("HKCU");
    localMachine->setRootName("HKLM");
    Registry registry{*currentUser, *localMachine};
    // "2" until a run ends successfully, from the first moment on: a run killed while the
    // window system starts is not read as a success of an earlier run either.
    // A dry run changes nothing, the result value included.
    const bool failureWritten =
        !dryRun && writeRegValue(layout::kInstallKey, registry.currentUser, layout::kResultValue,
                                 layout::kResultFailed) == kRegSuccess;
    installTerminationHandler();
    if (const int early = takeTerminationSignal()) {
        // It came before the run could start: the run ends as a cancel.
        logEvent("outcome", std::string("cancelled by ") + terminationSignalName(early) +
                                " before the run started, result 2");
        currentUser->flush();
        localMachine->flush();
        adminRun = nullptr;
        return admin.finish(2);
    }

    PosixFileSystem fileSystem;
    const PosixMachine machine;
    IcuTextDecoder textDecoder;
    int status;
    if (!optionError.empty()) {
        std::fprintf(stderr, "Chromaset: %s\n", optionError.c_str());
        std::fputs(kUsage, stderr);
        status = failBeforeStart(optionError);
    } else if (!arguments.empty() && arguments.front() == '-') {
        // Not a known option, and no folder: one named so is reached as ./-name.
        std::fprintf(stderr, "Chromaset: %s\n", optionProblem(arguments).c_str());
        std::fputs(kUsage, stderr);
        status = failBeforeStart("unknown option");
    } else {
        DlComponentLoader components(CHROMASET_INSTALLED_COMPONENTS);
        RunContext context{registry,    components, arguments, currentFolder(), fileSystem,
                           textDecoder, machine,    dryRun,    &admin.summary()};
        context.failureWrittenAtStart = failureWritten;
        const char* unattended = std::getenv("CHROMASET_UNATTENDED");
        if (unattended && std::strcmp(unattended, "1") == 0) {
            ConsoleFrontEnd frontEnd(terminationSignals());
            if (const char* selection = std::getenv("CHROMASET_SELECT")) {
                frontEnd.setSelection(std::string(selection));
            }
            status = runInstaller(context, frontEnd,
                                  [&](UiEvents& events) { frontEnd.setEvents(&events); });
            frontEnd.finish(status);
        } else if (!haveDisplay()) {
            std::fputs(
                "Chromaset: no display is available; set CHROMASET_UNATTENDED=1 to install "
                "without windows.\n",
                stderr);
            status = failBeforeStart("no display");
        } else {
            status = runWindowed(context, components, argc, argv);
        }
    }
    currentUser->flush();
    localMachine->flush();
    adminRun = nullptr;
    return admin.finish(status);
}
