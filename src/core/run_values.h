// SPDX-License-Identifier: MIT
// The values of one run of the installer: those the process gives, those the start-up sequence
// makes (each by one step, then read only), and the one mutable record of what the run did.
// The Installer owns them; each step is handed the groups it reads and those it changes.
#pragma once

#include <set>
#include <string>

#include "core/install/run_summary.h"
#include "core/startup/launch_mode.h"
#include "core/tree/number_format.h"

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

// Given by the process, before the first step.
struct GivenValues {
    // A dry run reports what it would install instead of installing it; the run's registry
    // and file system then change nothing either.
    bool dryRun = false;
    std::string commandLineText;  // all that follows the program's name, untrimmed
    std::string currentFolder;    // the process's current folder, absolute
};

// The installation source, found by the start-up sequence's first steps; every folder text
// ends in a separator. The PPD folder follows once the destination is known.
struct SourceFolders {
    LaunchMode launchMode = LaunchMode::Unset;
    std::string root;
    std::string iccDir;
    std::string densityDir;
    std::string xmlDir;
    std::string ppdDir;
};

// The destination: the command line's folder (empty in interactive mode) and the target
// application's folder the run installs into, both ending in a separator.
struct DestinationFolders {
    std::string commandLinePath;
    std::string root;

    std::string iccDir() const;
    std::string densityDir() const;
    std::string ppdDir() const;
    std::string xmlDir() const;
};

// The package whose lists the run installs.
struct Package {
    std::string id;
    std::string key() const;  // its key under the install key
};

// The language of the start-up texts and what it brings.
struct LanguageAndTexts {
    std::string name;
    // The Japanese interface's font, which the folder picker is given too; empty otherwise.
    std::string uiFontName;
    StartupTexts texts;
    // The user's number separators for the size label; English ones when none is given.
    const NumberFormat* numberFormat = nullptr;
};

// The progress window's bar, while a copy runs.
struct ProgressBar {
    double maximum = 0;
    double value = 0;
    bool open = false;
};

// What the run has done so far: of the run's state, the one record every step may change.
struct RunRecord {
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
    ProgressBar progress;
};

}  // namespace chromaset
