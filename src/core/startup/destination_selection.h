// SPDX-License-Identifier: MIT
// Interactive mode: the user chooses the target application's folder in the folder picker,
// the target's configuration names the package, and a package not seen before is registered
// with its three lists.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/configuration_library.h"
#include "core/startup/program_end.h"
#include "core/ui/folder_picker.h"
#include "core/util/files/file_system.h"

namespace chromaset {

// Loads the configuration library when its first call is due. Nothing, with the message in
// `failure`, when it cannot be loaded: the run then ends through the failure exit.
using ConfigurationLoader =
    std::function<std::optional<ConfigurationFunctions>(std::string& failure)>;

// What choosing the destination works with: the services, the values it reads, the two groups
// it makes (the folder chosen, the package its configuration names) and the run record.
struct DestinationRun {
    const Services& services;
    const GivenValues& given;          // a cancel's colour-space copy may be a dry run
    const SourceFolders& source;       // the colour-space folders a cancel copies
    const LanguageAndTexts& language;  // the picker's and the messages' texts, its font
    DestinationFolders& destination;   // made here
    Package& package;                  // made here
    RunRecord& record;
};

// Asks for the folder until one holds an installation of the target application, then sets
// `destRoot` and `packageId`, registers the package when it is new and shows the main window.
// A cancel copies the colour-space folders into the folder the picker returned, when that
// holds an installation of the target application, and ends the run with "2"; a chosen folder
// that does not exist, or a configuration that names no package, ends it through the failure
// exit.
StepEnd chooseDestination(const DestinationRun& run, FolderPicker& picker,
                          const ConfigurationLoader& loadConfiguration);

// The same with the front end's folder picker and the program's configuration library,
// libquorvel.so beside the program (CHROMASET_CONFIG_LIBRARY names another). A library that
// cannot be loaded ends the run through the failure exit.
StepEnd chooseDestination(const DestinationRun& run);

#ifdef _WIN32
inline constexpr char kConfigurationLibraryFile[] = "quorvel.dll";
#else
inline constexpr char kConfigurationLibraryFile[] = "libquorvel.so";
#endif
inline constexpr char kConfigurationLibraryVariable[] = "CHROMASET_CONFIG_LIBRARY";

// The configuration file of the target application in `folder` (ending in a separator).
std::string configurationFileIn(const std::string& folder);

// True when `folder` (ending in a separator) holds an installation of the target application:
// its "OutputDrivers" folder and its configuration file.
bool holdsTargetApplication(const FileSystem& files, const std::string& folder);

// True when the install key has a subkey spelt exactly `packageId` (case-sensitive).
bool packageRegistered(RegistryHive& currentUser, const std::string& packageId);

}  // namespace chromaset
