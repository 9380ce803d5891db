// Runs one installation with a given front end and turns its end into an exit status.
#pragma once

#include <functional>
#include <string>

#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"
#include "core/util/files/file_system.h"
#include "core/util/registry/registry.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

struct RunContext {
    Registry registry;
    std::string arguments;
    std::string currentFolder;
    FileSystem& fileSystem;
    const TextDecoder& textDecoder;
};

// `connect` hands the front end the handlers of its buttons; `waitForUser`, when the
// start-up sequence leaves the main window waiting, runs the front end's event loop until a
// handler ends the program; without it, Next is pressed at once.
int runInstaller(const RunContext& context, UserInterface& frontEnd,
                 const std::function<void(UiEvents&)>& connect,
                 const std::function<void()>& waitForUser);

}  // namespace chromaset
