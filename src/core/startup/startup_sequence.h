// SPDX-License-Identifier: MIT
// The start-up sequence the main window runs when it loads.
#pragma once

#include <memory>
#include <string>

#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/program_end.h"
#include "core/tree/model_tree.h"

namespace chromaset {

// What the start-up sequence works with: the services and the given values it reads, the groups
// it makes (each by one of its steps, then only read by the steps after it) and the run record.
// It hands each step only its share of these.
struct StartupRun {
    const Services& services;
    const GivenValues& given;
    SourceFolders& source;                  // made by finding the source; its PPD folder later
    DestinationFolders& destination;        // the command line's folder, then the chosen one
    Package& package;                       // named by the registry or the target's configuration
    LanguageAndTexts& language;             // the language's name, font and start-up texts
    std::unique_ptr<ModelTree>& modelTree;  // the size tables, then the tree in tree mode
    RunRecord& record;
};

// The shares of the step families, made from the groups of a run.
struct CopyRun;
struct TreeRun;
struct DestinationRun;
CopyRun copyRunOf(const StartupRun& run);
TreeRun treeRunOf(const StartupRun& run);
DestinationRun destinationRunOf(const StartupRun& run);

// Runs the sequence in its fixed order. Every path ends the run, by the Next action, the
// failure exit or a cancel, so it returns StepEnd::RunEnded; where both lists leave the choice
// to the user, it returns once the main window has waited for the user and a handler has
// ended the run.
StepEnd runStartupSequence(const StartupRun& run);

// The command line as the target folder: a relative folder (one that starts with neither a
// separator nor a double quote) is taken relative to `currentFolder`.
std::string absoluteCommandLine(const std::string& text, const std::string& currentFolder);

// Trims surrounding blanks (spaces only, as the registry readers do).
std::string trimBlanks(const std::string& text);

}  // namespace chromaset
