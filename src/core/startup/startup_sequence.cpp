// SPDX-License-Identifier: MIT
#include "core/startup/startup_sequence.h"

#include <vector>

#include "core/install/colour_space_copy.h"
#include "core/install/copy_by_lists.h"
#include "core/install/copy_messages.h"
#include "core/install/copy_run.h"
#include "core/install/dry_run.h"
#include "core/install/install_dispatcher.h"
#include "core/install/list_inspection.h"
#include "core/startup/destination_selection.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/tree/model_tree_steps.h"
#include "core/ui/japanese_fond.h"
#include "core/ui/startup_texts.h"
#include "core/util/files/disk_util.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/contained_name.h"
#include "core/util/text/event_log.h"

namespace chromaset {
namespace {

constexpr char kSep = kPathSeparator;

std::string readInstallValue(RegistryHive& currentUser, std::string_view name) {
    return readRegValue(layout::kInstallKey, currentUser, name);
}

std::string programFileUnder(const std::string& root) {
    return root + "Install" + kSep + "ICC" + kSep + "Hueport.exe";
}

// The run's first log line, once the source is known (`shown` as the log names it): in
// installer mode the destination is the command line; in interactive mode it is chosen later,
// and logged then.
void noteRunFolders(RunSummary& summary, const DestinationFolders& destination,
                    const std::string& sourceRoot, const std::string& shown) {
    const std::string named = destination.commandLinePath.empty()
                                  ? std::string("to be chosen in the folder picker")
                                  : destination.commandLinePath;
    logRunFolders(shown, named);
    summary.folders(sourceRoot, destination.commandLinePath);
}

// Where the installation source was looked for and why there, for the message that says the
// program's file is missing: the registry values that chose the first place, and the current
// folder tried after it.
std::string whySourceWasLookedFor(RegistryHive& currentUser, LaunchMode launchMode,
                                  const std::string& currentFolder) {
    const std::string installKey = "HKCU\\" + std::string(layout::kInstallKeyNoSlash);
    const std::string sourcePath =
        trimBlanks(readInstallValue(currentUser, layout::kSourcePathValue));
    const bool pathUnset = sourcePath.empty() || sourcePath == kRegReadFailed;
    const std::string launchModeText =
        trimBlanks(readInstallValue(currentUser, layout::kLaunchModeValue));
    std::string why;
    if (usesHostSource(launchMode)) {
        why = pathUnset ? "the registry value iccinstallerPath of " + installKey + " is unset"
                        : "iccinstallerPath of " + installKey + " names that folder";
    } else {
        why = launchModeText == kRegReadFailed
                  ? "the registry value isInstLaunchICC of " + installKey + " is unset"
                  : "isInstLaunchICC of " + installKey + " is \"" + launchModeText +
                        "\", neither 1 nor 2";
        why += ", so the parent of the current folder was tried";
        if (pathUnset) why += " (iccinstallerPath is unset too)";
    }
    return why + "; the current folder " + currentFolder + " was tried too";
}

// Steps 4 to 10: the launch mode, the settings and the installation source. Makes `source`
// (all but its PPD folder) and reads the package's and the language's names from the registry;
// `destination` gives the command line's folder for the first log line.
StepEnd findSource(const Services& services, const GivenValues& given,
                   const DestinationFolders& destination, SourceFolders& source, Package& package,
                   LanguageAndTexts& language, RunRecord& record) {
    RegistryHive& currentUser = services.registry.currentUser;
    source.launchMode =
        parseLaunchMode(trimBlanks(readInstallValue(currentUser, layout::kLaunchModeValue)));
    if (usesHostSource(source.launchMode)) {
        source.root = trimBlanks(readInstallValue(currentUser, layout::kSourcePathValue));
    } else {
        source.root = parentFolderOf(given.currentFolder);
    }
    source.root = ensureTrailingSeparator(source.root);
    package.id = trimBlanks(readInstallValue(currentUser, layout::kPackageIdValue));
    language.name = trimBlanks(readInstallValue(currentUser, layout::kLanguageValue));

    if (fileExists(services.fileSystem, programFileUnder(source.root)) == 0) {
        const std::string current = ensureTrailingSeparator(given.currentFolder);
        if (fileExists(services.fileSystem, programFileUnder(current)) == 1) {
            source.root = current;
        } else {
            noteRunFolders(record.summary, destination, source.root,
                           source.root + " (not a source)");
            return endWithFailure(services, record, programFileUnder(source.root) + " is missing",
                                  whySourceWasLookedFor(currentUser, source.launchMode, current));
        }
    }
    noteRunFolders(record.summary, destination, source.root, source.root);
    source.iccDir = source.root + "ICCProfile" + kSep;
    source.densityDir = source.root + "density" + kSep;
    source.xmlDir = source.root + "XML Descriptions" + kSep;
    if (folderExists(services.fileSystem, source.iccDir) == 0) {
        return endWithFailure(services, record,
                              source.root + "Install" + kSep + "ICC folder do not exist.");
    }
    return StepEnd::Continue;
}

// Step 15: records the destination in the package's key and gives the source's PPD folder of
// the language (empty when the registry names one outside the source).
std::string recordDestination(const Services& services, const Package& package,
                              const DestinationFolders& destination, const std::string& language,
                              const std::string& sourceRoot) {
    RegistryHive& hive = services.registry.currentUser;
    writeRegValue(package.key(), hive, layout::kDestPathValue, destination.root);

    const std::string ppdFolder = trimBlanks(
        readRegValue(layout::packageInstallKey(package.id) + "\\", hive, layout::kPpdFolderValue));
    const std::string ppdRoot = sourceRoot + "install" + kSep + "PPDFolder" + kSep;
    if (leadsOutside(ppdFolder)) {
        // The PPD folder named in the registry would lead out of the source: it names nothing.
        logEvent("skip", "PPD folder \"" + ppdFolder + "\" leads outside the source");
        return {};
    }
    std::string candidate =
        ensureTrailingSeparator(ensureTrailingSeparator(ppdRoot + language) + ppdFolder);
    if (leadsOutside(language) || folderExists(services.fileSystem, candidate) == 0) {
        candidate = ensureTrailingSeparator(ppdRoot + "English" + kSep + ppdFolder);
    }
    return candidate;
}

}  // namespace

CopyRun copyRunOf(const StartupRun& run) {
    return {run.services, run.given,    run.source, run.destination,
            run.package,  run.language, run.record};
}
TreeRun treeRunOf(const StartupRun& run) {
    return {run.services, run.source, run.destination, run.language, run.record, run.modelTree};
}
DestinationRun destinationRunOf(const StartupRun& run) {
    return {run.services,    run.given,   run.source, run.language,
            run.destination, run.package, run.record};
}

std::string trimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string absoluteCommandLine(const std::string& text, const std::string& currentFolder) {
    if (text.empty() || isAbsolutePath(text) || text.front() == kSep || text.front() == '"')
        return text;
    return ensureTrailingSeparator(currentFolder) + text;
}

StepEnd runStartupSequence(const StartupRun& run) {
    // The folder picker is built in, so nothing needs registering. The result value says
    // "failed" until a run ends successfully: one that is killed on the way is not read as a
    // success. The program writes it at its first moment; only a run that was not handed it
    // written writes it here. A run whose outcome cannot be reported installs nothing.
    if (run.record.resultWritten != layout::kResultFailed) {
        if (const std::error_code error = writeResultValue(run.services.registry.currentUser,
                                                           run.record, layout::kResultFailed)) {
            return endWithFailure(run.services, run.record,
                                  resultWriteFailureMessage(error, false));
        }
    }

    run.destination.commandLinePath = run.given.commandLineText;
    if (!run.destination.commandLinePath.empty()) {
        run.destination.commandLinePath = ensureTrailingSeparator(run.destination.commandLinePath);
    }
    if (const StepEnd end = findSource(run.services, run.given, run.destination, run.source,
                                       run.package, run.language, run.record);
        !goesOn(end)) {
        return end;
    }

    // The Japanese font comes before the texts it is to show.
    if (isJapaneseLanguage(run.language.name)) {
        if (const StepEnd end = applyJapaneseFond(run.services, run.source.root, run.language);
            !goesOn(end)) {
            return end;
        }
    }
    if (const StepEnd end =
            loadStartupTexts(run.services, run.source.root, run.language.name, run.language.texts);
        !goesOn(end)) {
        return end;
    }
    if (const StepEnd end = loadSizeTables(treeRunOf(run)); !goesOn(end)) return end;

    if (run.destination.commandLinePath.empty()) {
        // Interactive mode: the user chooses the folder, the target's configuration names the
        // package.
        if (const StepEnd end = chooseDestination(destinationRunOf(run)); !goesOn(end)) return end;
        logEvent("destination", run.destination.root);
        run.record.summary.folders({}, run.destination.root);
    } else {
        // Installer mode installs only into a folder that exists; nothing is created for one
        // that does not.
        if (folderExists(run.services.fileSystem, run.destination.commandLinePath) == 0) {
            const std::string& text = run.language.texts.missingFolderMessage;
            if (text.empty()) {
                return endWithFailure(run.services, run.record,
                                      run.destination.commandLinePath + " does not exist.");
            }
            return endWithFailure(run.services, run.record, text, run.destination.commandLinePath);
        }
        run.package.id = trimBlanks(
            readInstallValue(run.services.registry.currentUser, layout::kPackageIdValue));
        run.destination.root = run.destination.commandLinePath;
    }

    run.source.ppdDir = recordDestination(run.services, run.package, run.destination,
                                          run.language.name, run.source.root);
    copyXML(copyRunOf(run));

    const ListState state = ifIccTrcListHavingAll(run.services.registry.currentUser, run.package);
    if (state == ListState::AllInBoth) {
        // The user chooses in the tree; from here on the window's handlers end the run.
        if (const StepEnd end = buildModelTree(treeRunOf(run)); !goesOn(end)) return end;
        // The load is over: the main window shows, as a loaded window does.
        run.services.ui.setMainWindowVisible(true);
        run.services.ui.waitForUser();
        return StepEnd::RunEnded;
    }
    if (state == ListState::Named) {
        run.services.ui.setMainWindowVisible(false);
        return installOnNext(copyRunOf(run),
                             run.modelTree.get());  // installs and ends the run
    }
    // The lists disagree about "ALL": the PPD files still go in, then the run fails. A file
    // that cannot be copied is passed over; the log says why.
    if (folderExists(run.services.fileSystem, run.source.ppdDir) == 1 && run.given.dryRun) {
        planFolderFiles(copyRunOf(run), run.source.ppdDir,
                        run.services.fileSystem.resolvePath(run.destination.ppdDir()));
    } else if (folderExists(run.services.fileSystem, run.source.ppdDir) == 1) {
        std::vector<FileCopyFailure> failures;
        copyFolderFiles(run.services.fileSystem, run.source.ppdDir, run.destination.ppdDir(),
                        failures);
        for (const FileCopyFailure& failure : failures) {
            logEvent("skip",
                     fileFailureMessage(failure.source, failure.destination, failure.error));
        }
    }
    return endWithFailure(run.services, run.record, "Config File setting error");
}

}  // namespace chromaset
