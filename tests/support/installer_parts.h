// SPDX-License-Identifier: MIT
// The groups an Installer owns, for a test that takes a run up after its start: the test sets
// what the start-up sequence would have made, runs a step on the Installer's own groups and
// lets the windows' buttons reach the Installer's handlers, all on one run.
#pragma once

#include <memory>

#include "core/installer.h"

namespace chromaset {

struct InstallerParts {
    explicit InstallerParts(Installer& installer)
        : installer_(installer),
          services(installer.services_),
          given(installer.given_),
          source(installer.source_),
          destination(installer.destination_),
          package(installer.package_),
          language(installer.language_),
          modelTree(installer.modelTree_),
          record(installer.record_) {}

  private:
    Installer& installer_;

  public:
    const Services& services;
    const GivenValues& given;
    SourceFolders& source;
    DestinationFolders& destination;
    Package& package;
    LanguageAndTexts& language;
    std::unique_ptr<ModelTree>& modelTree;
    RunRecord& record;

    CopyRun copyRun() const { return installer_.copyRun(); }
    TreeRun treeRun() const { return installer_.treeRun(); }
};

}  // namespace chromaset
