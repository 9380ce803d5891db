// SPDX-License-Identifier: MIT
// The state one run of the installer shares between its steps: the folders found at
// start-up, the settings read from the registry, the start-up texts, and the services the
// steps reach the outside through.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "core/components/component_loader.h"
#include "core/install/run_summary.h"
#include "core/startup/launch_mode.h"
#include "core/tree/model_tree.h"
#include "core/tree/number_format.h"
#include "core/ui/user_interface.h"
#include "core/util/files/file_system.h"
#include "core/util/registry/registry.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

// The texts of the start-up text file that later steps show.
struct StartupTexts {
    std::string pickerText0;
    std::string pickerText1;
    std::string pickerText2;
    std::string missingFolderMessage;
    std::string invalidFolderMessage;
    std::string sizeLabelPrefix;
    std::string rootNodeText;
    std::string cancelQuestionText;
    std::string yesButtonText;
    std::string noButtonText;
};

struct Session {
    Session(Registry registryHives, UserInterface& frontEnd, FileSystem& files,
            const TextDecoder& decoder, ComponentLoader& componentLoader)
        : registry(registryHives),
          ui(frontEnd),
          fileSystem(files),
          textDecoder(decoder),
          components(componentLoader) {}

    Registry registry;
    UserInterface& ui;
    FileSystem& fileSystem;          // every file-system access of the steps
    const TextDecoder& textDecoder;  // the source's text files in legacy code pages
    ComponentLoader& components;     // the outside libraries' loader

    // Given by the process.
    // A dry run reports what it would install instead of installing it; the run's registry
    // and file system then change nothing either.
    bool dryRun = false;
    std::string commandLineText;  // all that follows the program's name, untrimmed
    std::string currentFolder;    // the process's current folder, absolute

    // Set by the start-up sequence; every folder text ends in a separator.
    std::string commandLinePath;
    LaunchMode launchMode = LaunchMode::Unset;
    std::string sourceRoot;
    std::string iccSourceDir;
    std::string densitySourceDir;
    std::string xmlSourceDir;
    std::string ppdSourceDir;
    std::string packageId;
    std::string selectedLanguage;
    std::string destRoot;
    // The Japanese interface's font, which the folder picker is given too; empty otherwise.
    std::string uiFontName;

    StartupTexts texts;

    // The model tree (ModelTreeView's nodes, modelInfoList, the size tables); made by the first
    // step that needs it.
    std::unique_ptr<ModelTree> modelTree;
    // The user's number separators for the size label; English ones when none is given.
    const NumberFormat* numberFormat = nullptr;

    // What the run did (or would do), for the administrator.
    RunSummary summary;

    // The last text written as the result value, for the exit status.
    std::string resultWritten;
    // Files this run has copied before the copy plan runs (the XML descriptions), so that a
    // message says "nothing was copied" only when that is true.
    int32_t filesCopied = 0;
    // The destination folders already cleared of what dead runs left, as resolved paths: each
    // is swept once a run, before the first step that writes into it.
    std::set<std::string> foldersSwept;

    // The progress window's bar, while a copy runs.
    double progressMaximum = 0;
    double progressValue = 0;
    bool progressOpen = false;

    // Destination folders.
    std::string iccDestDir() const;
    std::string densityDestDir() const;
    std::string ppdDestDir() const;
    std::string xmlDestDir() const;
    std::string packageKey() const;
};

}  // namespace chromaset
