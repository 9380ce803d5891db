// SPDX-License-Identifier: MIT
// The services the installer's steps reach the outside through.
#pragma once

#include "core/components/component_loader.h"
#include "core/ui/user_interface.h"
#include "core/util/files/file_system.h"
#include "core/util/machine.h"
#include "core/util/registry/registry.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

struct Services {
    Registry registry;
    UserInterface& ui;
    FileSystem& fileSystem;          // every file-system access of the steps
    const TextDecoder& textDecoder;  // the source's text files in legacy code pages
    ComponentLoader& components;     // the outside libraries' loader
    const Machine& machine;          // the processes and processors of the machine
};

}  // namespace chromaset
