// SPDX-License-Identifier: MIT
// The groups of one run for a test that drives the installer's steps one by one: the services
// it is given and the groups the Installer owns in the program, each step family's share of
// them made here as the Installer makes it.
#pragma once

#include <memory>

#include "core/install/copy_run.h"
#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/destination_selection.h"
#include "core/startup/startup_sequence.h"
#include "core/tree/model_tree.h"
#include "core/tree/model_tree_steps.h"

namespace chromaset::test {

struct RunState {
    explicit RunState(const Services& reached) : services(reached) {}

    const Services services;
    GivenValues given;
    SourceFolders source;
    DestinationFolders destination;
    Package package;
    LanguageAndTexts language;
    std::unique_ptr<ModelTree> modelTree;
    RunRecord record;

    StartupRun startupRun() {
        return {services, given, source, destination, package, language, modelTree, record};
    }
    CopyRun copyRun() { return copyRunOf(startupRun()); }
    TreeRun treeRun() { return treeRunOf(startupRun()); }
    DestinationRun destinationRun() { return destinationRunOf(startupRun()); }
};

}  // namespace chromaset::test
