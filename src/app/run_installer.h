// SPDX-License-Identifier: MIT
// Runs one installation with a given front end and turns its end into an exit status.
#pragma once

#include <functional>
#include <string>

#include "core/components/component_loader.h"
#include "core/install/run_summary.h"
#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"
#include "core/util/files/file_system.h"
#include "core/util/machine.h"
#include "core/util/registry/registry.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

// What the process hands the run: the registry, the outside components' loader, the argument
// text and the current folder, and whether it is a dry run.
struct RunContext {
    Registry registry;
    ComponentLoader& components;
    std::string arguments;
    std::string currentFolder;
    FileSystem& fileSystem;
    const TextDecoder& textDecoder;
    const Machine& machine;
    // A dry run: the registry's writes stay in memory and the file system refuses changes.
    bool dryRun = false;
    // Where the run's summary goes when it ends; nullptr: nowhere.
    RunSummaryData* summary = nullptr;
    // The process wrote the result value "2" before anything slow; the run need not write it
    // again.
    bool failureWrittenAtStart = false;
};

// `connect` hands the front end the handlers of its buttons. The start-up sequence returns
// once the run has ended, and the exit status follows the result value it left. A signal to
// end that came before the run starts ends it as a cancel.
int runInstaller(const RunContext& context, UserInterface& frontEnd,
                 const std::function<void(UiEvents&)>& connect);

}  // namespace chromaset
