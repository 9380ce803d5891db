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
StepEnd endCancelled(Session& session) {
    if (holdsTargetApplication(session.fileSystem, session.destination.root)) {
        copyRgbCmykGray(copyRunOf(session));
    } else {
        logEvent("skip", "colour-space folders: " + session.destination.root +
                             " holds no installation of the target application");
    }
    static_cast<void>(
        writeResultValue(session.registry.currentUser, session.record, layout::kResultFailed));
    logEvent("outcome", "folder picker cancelled");
    session.ui.setMainWindowVisible(false);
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
FolderChoice askForFolder(Session& session, FolderPicker& picker, std::string proposed) {
    FolderChoice choice;
    choice.folder = std::move(proposed);
    for (;;) {
        if (folderExists(session.fileSystem, choice.folder) == 0) {
            choice.folder = getProgramFilesFolder(session.registry.localMachine);
        }
        picker.setPath(choice.folder);
        logEvent("picker", "the folder picker opens on " + choice.folder);
        if ((choice.end = session.ui.showFolderPicker(picker)) != StepEnd::Continue) {
            return choice;
        }
        choice.folder = ensureTrailingSeparator(picker.path());
        if (picker.cancelled()) {
            choice.cancelled = true;
            return choice;
        }
        if (folderExists(session.fileSystem, choice.folder) != 1) {
            choice.end = endWithFailure(session.services(), session.record,
                                        session.language.texts.missingFolderMessage, choice.folder);
            return choice;
        }
        setPickerTexts(picker, session.language.texts);
        picker.setPath(choice.folder);
        if (holdsTargetApplication(session.fileSystem, choice.folder)) return choice;
        const std::string message = choice.folder + session.language.texts.invalidFolderMessage;
        logEvent("message", message);
        if ((choice.end = session.ui.showMessage(message, std::string(kApplicationTitle))) !=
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
void registerPackage(Session& session, ConfigurationLibrary& configuration) {
    const std::string dataFile = configurationFileIn(session.destination.root);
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
        const std::string key = layout::listKey(session.package.id, list.name);
        configuration.copyList(dataFile, list.name, list.countWrite,
                               [&](const std::string& valueName, const std::string& value) {
                                   values.push_back({key, valueName, value});
                               });
    }

    RegistryHive& hive = session.registry.currentUser;
    RegistryTransaction transaction(hive);
    if (const std::error_code error = transaction.begun()) {
        logEvent("registry", "package " + session.package.id +
                                 " not registered: the registry cannot be written, status " +
                                 std::to_string(error.value()));
        return;
    }
    if (packageRegistered(session, session.package.id)) {
        writeRegValue(layout::kInstallKey, hive, layout::kPackageIdValue, session.package.id);
        transaction.commit();
        logEvent("registry", "package " + session.package.id +
                                 " was registered meanwhile by another run; its lists are kept");
        return;
    }
    createRegKey(session.package.key(), hive);
    createRegKey(layout::packageInstallKey(session.package.id), hive);
    std::error_code error;
    for (const ListValue& value : values) {
        if ((error = storeRegValue(value.key, hive, value.name, value.value))) break;
    }
    if (!error) error = transaction.commit();
    if (error) {
        transaction.rollback();
        logEvent("registry", "package " + session.package.id +
                                 " not registered: a write failed, status " +
                                 std::to_string(error.value()) + "; nothing of it was written");
        return;
    }
    logEvent("registry", "package " + session.package.id + " registered");
}

}  // namespace

std::string configurationFileIn(const std::string& folder) {
    return folder + "Program" + kSep + "Pigmenta.dll";
}

bool holdsTargetApplication(const FileSystem& files, const std::string& folder) {
    return folderExists(files, folder + "OutputDrivers" + kSep) != 0 &&
           fileExists(files, configurationFileIn(folder)) != 0;
}

bool packageRegistered(Session& session, const std::string& packageId) {
    return hasSubKey(layout::kInstallKey, session.registry.currentUser, packageId);
}

StepEnd chooseDestination(Session& session) {
    ProposalFolderPicker withoutWindows;
    FolderPicker* picker = session.ui.folderPicker();
    // Loaded when its first call is due and kept until the branch is done.
    std::unique_ptr<ComponentLibrary> library;
    const auto load = [&session, &library](std::string& failure) {
        const std::string path = session.components.componentPath(kConfigurationLibraryFile,
                                                                  kConfigurationLibraryVariable);
        const std::vector<std::string> names(kConfigurationFunctionNames.begin(),
                                             kConfigurationFunctionNames.end());
        library = session.components.load(path, names);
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
    return chooseDestination(session, picker ? *picker : withoutWindows, load);
}

StepEnd chooseDestination(Session& session, FolderPicker& picker,
                          const ConfigurationLoader& loadConfiguration) {
    session.ui.setMainWindowVisible(false);
    setPickerTexts(picker, session.language.texts);
    if (isJapaneseLanguage(session.language.name)) {
        picker.setFont(session.language.uiFontName, kPickerFontSize);
    }
    const FolderChoice choice = askForFolder(
        session, picker,
        readRegValue(session.package.key(), session.registry.currentUser, layout::kUserPathValue));
    if (!goesOn(choice.end)) return choice.end;
    // The one place interactive mode sets the destination: what the picker gave.
    session.destination.root = choice.folder;
    if (choice.cancelled) return endCancelled(session);

    std::string loadFailure;
    std::optional<ConfigurationFunctions> functions = loadConfiguration(loadFailure);
    if (!functions) return endWithFailure(session.services(), session.record, loadFailure);
    ConfigurationLibrary configuration(*functions);
    const std::string dataFile = configurationFileIn(session.destination.root);
    session.package.id = configuration.packageIdentifier(dataFile);
    if (session.package.id.empty()) {
        // No package to register: the lists would land in the install key itself and the run
        // would pass for a success.
        return endWithFailure(session.services(), session.record,
                              dataFile + " names no package (INSTALL_PACKAGEID).");
    }
    if (packageRegistered(session, session.package.id)) {
        writeRegValue(layout::kInstallKey, session.registry.currentUser, layout::kPackageIdValue,
                      session.package.id);
    } else {
        registerPackage(session, configuration);
    }
    session.ui.setMainWindowVisible(true);
    return StepEnd::Continue;
}

}  // namespace chromaset
