// SPDX-License-Identifier: MIT
#include "core/startup/destination_selection.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/install/colour_space_copy.h"
#include "core/startup/end_with_failure.h"
#include "core/startup/registry_layout.h"
#include "core/ui/japanese_fond.h"
#include "core/util/files/disk_util.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"

namespace chromaset {
namespace {

constexpr char kSep = kPathSeparator;
constexpr double kPickerFontSize = 9.0;

void setPickerTexts(FolderPicker& picker, const StartupTexts& texts) {
    picker.setCancelCaption(texts.pickerText1);
    picker.setOkCaption(texts.pickerText2);
    picker.setPrompt(texts.pickerText0);
}

// The cancelled picker: the colour-space folders go into the folder it returned (the
// destination's root by now), but only when that is an installation of the target
// application, so that a cancel never fills a folder the user did not mean. Then the run ends
// with "2".
StepEnd endCancelled(const DestinationRun& run) {
    if (holdsTargetApplication(run.services.fileSystem, run.destination.root)) {
        copyRgbCmykGray(CopyRun{run.services, run.given, run.source, run.destination, run.package,
                                run.language, run.record});
    } else {
        logEvent("skip", "colour-space folders: " + run.destination.root +
                             " holds no installation of the target application");
    }
    static_cast<void>(
        writeResultValue(run.services.registry.currentUser, run.record, layout::kResultFailed));
    logEvent("outcome", "folder picker cancelled");
    run.services.ui.setMainWindowVisible(false);
    return StepEnd::RunEnded;
}

// What the folder picker gave: the folder (ending in a separator) and whether it was a
// cancel, once `end` says the run goes on.
struct FolderChoice {
    StepEnd end = StepEnd::Continue;
    std::string folder;
    bool cancelled = false;
};

// Asks, starting from `proposed`, until the folder holds an installation of the target
// application or the picker is cancelled.
FolderChoice askForFolder(const DestinationRun& run, FolderPicker& picker, std::string proposed) {
    FolderChoice choice;
    choice.folder = std::move(proposed);
    for (;;) {
        if (folderExists(run.services.fileSystem, choice.folder) == 0) {
            choice.folder = getProgramFilesFolder(run.services.registry.localMachine);
        }
        picker.setPath(choice.folder);
        logEvent("picker", "the folder picker opens on " + choice.folder);
        if ((choice.end = run.services.ui.showFolderPicker(picker)) != StepEnd::Continue) {
            return choice;
        }
        choice.folder = ensureTrailingSeparator(picker.path());
        if (picker.cancelled()) {
            choice.cancelled = true;
            return choice;
        }
        if (folderExists(run.services.fileSystem, choice.folder) != 1) {
            choice.end = endWithFailure(run.services, run.record,
                                        run.language.texts.missingFolderMessage, choice.folder);
            return choice;
        }
        setPickerTexts(picker, run.language.texts);
        picker.setPath(choice.folder);
        if (holdsTargetApplication(run.services.fileSystem, choice.folder)) return choice;
        const std::string message = choice.folder + run.language.texts.invalidFolderMessage;
        logEvent("message", message);
        if ((choice.end = run.services.ui.showMessage(message, std::string(kApplicationTitle))) !=
            StepEnd::Continue) {
            return choice;
        }
    }
}

struct ListValue {
    std::string key;
    std::string name;
    std::string value;
};

// A new package: its key and its three lists, in one transaction of the registry, so that a
// reader (a later run, or one registering the same package at this moment) sees either no
// package or the whole of it, never "NUM" without its entries. What the configuration library
// gives is gathered first, in the library's own order of calls, so that the registry's write
// lock is held only while the values are written. A package that another run registered
// meanwhile keeps that run's lists. A write that fails undoes the whole registration.
void registerPackage(const DestinationRun& run, ConfigurationLibrary& configuration) {
    const std::string dataFile = configurationFileIn(run.destination.root);
    const struct {
        std::string_view name;
        CountWrite countWrite;
    } lists[] = {
        {layout::kIccListName, CountWrite::afterRelease},
        {layout::kTrcListName, CountWrite::afterRelease},
        {layout::kXmlListName, CountWrite::beforeRelease},
    };
    std::vector<ListValue> values;
    for (const auto& list : lists) {
        const std::string key = layout::listKey(run.package.id, list.name);
        configuration.copyList(dataFile, list.name, list.countWrite,
                               [&](const std::string& valueName, const std::string& value) {
                                   values.push_back({key, valueName, value});
                               });
    }

    RegistryHive& hive = run.services.registry.currentUser;
    RegistryTransaction transaction(hive);
    if (const std::error_code error = transaction.begun()) {
        logEvent("registry", "package " + run.package.id +
                                 " not registered: the registry cannot be written, status " +
                                 std::to_string(error.value()));
        return;
    }
    if (packageRegistered(run.services.registry.currentUser, run.package.id)) {
        writeRegValue(layout::kInstallKey, hive, layout::kPackageIdValue, run.package.id);
        transaction.commit();
        logEvent("registry", "package " + run.package.id +
                                 " was registered meanwhile by another run; its lists are kept");
        return;
    }
    createRegKey(run.package.key(), hive);
    createRegKey(layout::packageInstallKey(run.package.id), hive);
    std::error_code error;
    for (const ListValue& value : values) {
        if ((error = storeRegValue(value.key, hive, value.name, value.value))) break;
    }
    if (!error) error = transaction.commit();
    if (error) {
        transaction.rollback();
        logEvent("registry", "package " + run.package.id +
                                 " not registered: a write failed, status " +
                                 std::to_string(error.value()) + "; nothing of it was written");
        return;
    }
    logEvent("registry", "package " + run.package.id + " registered");
}

}  // namespace

std::string configurationFileIn(const std::string& folder) {
    return folder + "Program" + kSep + "Pigmenta.dll";
}

bool holdsTargetApplication(const FileSystem& files, const std::string& folder) {
    return folderExists(files, folder + "OutputDrivers" + kSep) != 0 &&
           fileExists(files, configurationFileIn(folder)) != 0;
}

bool packageRegistered(RegistryHive& currentUser, const std::string& packageId) {
    return hasSubKey(layout::kInstallKey, currentUser, packageId);
}

StepEnd chooseDestination(const DestinationRun& run) {
    ProposalFolderPicker withoutWindows;
    FolderPicker* picker = run.services.ui.folderPicker();
    // Loaded when its first call is due and kept until the branch is done.
    std::unique_ptr<ComponentLibrary> library;
    const auto load = [&run, &library](std::string& failure) {
        const std::string path = run.services.components.componentPath(
            kConfigurationLibraryFile, kConfigurationLibraryVariable);
        const std::vector<std::string> names(kConfigurationFunctionNames.begin(),
                                             kConfigurationFunctionNames.end());
        library = run.services.components.load(path, names);
        if (!library) {
            failure = "The configuration library " + path +
                      " cannot be loaded, or lacks one of its functions.";
            return std::optional<ConfigurationFunctions>();
        }
        ConfigurationFunctions functions;
        functions.loadDllData =
            reinterpret_cast<decltype(functions.loadDllData)>(library->function(names[0]));
        functions.getValue =
            reinterpret_cast<decltype(functions.getValue)>(library->function(names[1]));
        functions.getListCount =
            reinterpret_cast<decltype(functions.getListCount)>(library->function(names[2]));
        functions.getListItem =
            reinterpret_cast<decltype(functions.getListItem)>(library->function(names[3]));
        functions.releaseDllData =
            reinterpret_cast<decltype(functions.releaseDllData)>(library->function(names[4]));
        return std::optional<ConfigurationFunctions>(functions);
    };
    return chooseDestination(run, picker ? *picker : withoutWindows, load);
}

StepEnd chooseDestination(const DestinationRun& run, FolderPicker& picker,
                          const ConfigurationLoader& loadConfiguration) {
    run.services.ui.setMainWindowVisible(false);
    setPickerTexts(picker, run.language.texts);
    if (isJapaneseLanguage(run.language.name)) {
        picker.setFont(run.language.uiFontName, kPickerFontSize);
    }
    const FolderChoice choice = askForFolder(
        run, picker,
        readRegValue(run.package.key(), run.services.registry.currentUser, layout::kUserPathValue));
    if (!goesOn(choice.end)) return choice.end;
    // The one place interactive mode sets the destination: what the picker gave.
    run.destination.root = choice.folder;
    if (choice.cancelled) return endCancelled(run);

    std::string loadFailure;
    std::optional<ConfigurationFunctions> functions = loadConfiguration(loadFailure);
    if (!functions) return endWithFailure(run.services, run.record, loadFailure);
    ConfigurationLibrary configuration(*functions);
    const std::string dataFile = configurationFileIn(run.destination.root);
    run.package.id = configuration.packageIdentifier(dataFile);
    if (run.package.id.empty()) {
        // No package to register: the lists would land in the install key itself and the run
        // would pass for a success.
        return endWithFailure(run.services, run.record,
                              dataFile + " names no package (INSTALL_PACKAGEID).");
    }
    if (packageRegistered(run.services.registry.currentUser, run.package.id)) {
        writeRegValue(layout::kInstallKey, run.services.registry.currentUser,
                      layout::kPackageIdValue, run.package.id);
    } else {
        registerPackage(run, configuration);
    }
    run.services.ui.setMainWindowVisible(true);
    return StepEnd::Continue;
}

}  // namespace chromaset
