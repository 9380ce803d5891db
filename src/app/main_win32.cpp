// SPDX-License-Identifier: MIT
// chromaset.exe: the installer on Windows, with the unattended front end on the console.
//
// The whole argument text (what follows the program's name on the command line) is the
// target application's folder; without one the user is asked, which an unattended run
// answers with the proposed folder. The windowed front end is not part of the Windows build:
// without CHROMASET_UNATTENDED=1 the program says so in one line and ends with "2". The exit
// status follows the result value the host installer reads: 0 when it says "1", 2 when it
// says "2".
#include <cstdio>
#include <memory>
#include <string>

#include "app/run_installer.h"
#include "console/console_front_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "platform/log/log_file.h"
#include "platform/signals/termination_signals.h"
#include "platform/win32/components/win32_component_loader.h"
#include "platform/win32/files/win32_file_system.h"
#include "platform/win32/machine/win32_machine.h"
#include "platform/win32/registry/win32_registry.h"
#include "platform/win32/text/win32_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace {

const char kUsage[] =
    "Usage: chromaset.exe [TARGET-FOLDER]\n"
    "       chromaset.exe --help | -h | --version\n"
    "Installs colour profiles (ICC folders, density curves, PPD files, XML descriptions)\n"
    "from the installation source into the target application's folder.\n"
    "\n"
    "With TARGET-FOLDER (a folder that exists, such as C:\\Program Files\\Application) it\n"
    "installs what the host installer's package lists name. Without it, it takes the folder\n"
    "proposed (the package's UserPath, else the Program Files folder), which must hold\n"
    "Program\\Pigmenta.dll and OutputDrivers\\.\n"
    "\n"
    "On Windows this build runs without windows only: set CHROMASET_UNATTENDED=1.\n"
    "Ctrl+C, Ctrl+Break or closing the console cancels the run (result 2).\n"
    "\n"
    "Environment:\n"
    "  CHROMASET_UNATTENDED=1   run without windows; messages go to standard error\n"
    "  CHROMASET_LOG=FILE       append a line for every change made and the outcome\n"
    "  CHROMASET_SELECT=LINES   the sets to install in tree mode: one MODEL<TAB>SET a line,\n"
    "                           MODEL<TAB>* for all of a model\n"
    "  CHROMASET_CONFIG_LIBRARY=FILE   the configuration library instead of quorvel.dll\n"
    "  CHROMASET_MODEL_LIBRARY=FILE    the model-information library instead of qelinfo.dll\n"
    "\n"
    "The registry is the user's and the machine's own (HKEY_CURRENT_USER\\Software\\Corvane\\\n"
    "Install). Exit status: 0 when the installation completed, 2 when it failed or was\n"
    "cancelled.\n";

// What follows the program's name on the command line, as the system gives it: the name
// (quoted or not) and the blanks after it go, the rest is kept as typed.
std::string argumentText() {
    const std::wstring line = GetCommandLineW();
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        at = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
    }
    while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
    return chromaset::win32::narrow(std::wstring_view(line).substr(at));
}

std::string currentFolder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    const DWORD got = GetCurrentDirectoryW(needed, folder.data());
    if (got == 0 || got >= needed) return "C:\\";
    folder.resize(got);
    return chromaset::win32::narrow(folder);
}

int failBeforeStart(const std::string& reason) {
    chromaset::logEvent("outcome", reason + ", result 2");
    return 2;
}

}  // namespace

int main() {
    using namespace chromaset;
    // Ctrl+C, Ctrl+Break and the console's close are recorded from the first moment on and
    // end the run as a confirmed cancel.
    blockTerminationSignals();
    // No DLL is ever looked for in the current folder or on PATH: only beside the program and
    // in System32.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
    // Messages are UTF-8.
    SetConsoleOutputCP(CP_UTF8);

    const std::string arguments = argumentText();
    if (arguments == "--help" || arguments == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arguments == "--version") {
        std::printf("chromaset %s\n", CHROMASET_VERSION);
        return 0;
    }
    if (const std::optional<std::string> log = win32::environment("CHROMASET_LOG");
        log && !log->empty()) {
        std::string reason;
        if (std::FILE* file = openLogFile(*log, reason)) {
            adoptEventLog(file);
        } else {
            std::fprintf(stderr,
                         "Chromaset: the log %s cannot be written (%s); the run goes on "
                         "without it.\n",
                         log->c_str(), reason.c_str());
        }
    }

    std::unique_ptr<Win32RegistryHive> currentUser = openCurrentUserHive();
    std::unique_ptr<Win32RegistryHive> localMachine = openLocalMachineHive();
    Registry registry{*currentUser, *localMachine};
    // "2" until a run ends successfully, from the first moment on.
    writeRegValue(layout::kInstallKey, registry.currentUser, layout::kResultValue,
                  layout::kResultFailed);

    installTerminationHandler();
    Win32FileSystem fileSystem;
    const Win32Machine machine;
    Win32TextDecoder textDecoder;
    int status;
    if (takeTerminationSignal() != 0) {
        // A console event while the run started: a cancel before anything was copied.
        logEvent("outcome", "cancelled by a console event before any copy, result 2");
        status = 2;
    } else if (!arguments.empty() && arguments.front() == '-') {
        std::fprintf(stderr, "Chromaset: unknown option %s\n", arguments.c_str());
        std::fputs(kUsage, stderr);
        status = failBeforeStart("unknown option");
    } else if (win32::environment("CHROMASET_UNATTENDED").value_or("") != "1") {
        std::fputs(
            "Chromaset: the window front end is not part of the Windows build yet; set "
            "CHROMASET_UNATTENDED=1 to install without windows.\n",
            stderr);
        status = failBeforeStart("no window front end");
    } else {
        Win32ComponentLoader components;
        RunContext context{registry,   components,  arguments, currentFolder(),
                           fileSystem, textDecoder, machine};
        ConsoleFrontEnd frontEnd(terminationSignals());
        if (const std::optional<std::string> selection = win32::environment("CHROMASET_SELECT")) {
            frontEnd.setSelection(*selection);
        }
        status =
            runInstaller(context, frontEnd, [&](UiEvents& events) { frontEnd.setEvents(&events); });
        frontEnd.finish(status);
    }
    currentUser->flush();
    localMachine->flush();
    return status;
}
