// SPDX-License-Identifier: MIT
// A sandbox for tests of the installer's steps: a temporary folder with an installation
// source and a target folder, the registry hives in memory, and the groups of a run over
// them (runState). A test
// of logic alone puts the files in memory too (useMemoryFiles); the helpers then write and
// read there.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/util/registry/registry.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/text/icu_text_decoder.h"
#include "support/memory_file_system.h"
#include "support/memory_machine.h"
#include "support/recording_components.h"
#include "support/recording_ui.h"
#include "support/run_state.h"

namespace chromaset::test {

class CoreFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the run's files in memory, on the same paths (before anything is written).
    void useMemoryFiles();

    // Writes a file (creating its folders) under the sandbox; returns its path.
    std::string writeFile(const std::string& relative, const std::string& content = "data");
    std::string path(const std::string& relative) const { return root + "/" + relative; }
    bool exists(const std::string& relative) const;
    // Creates a folder and those above it; removes a file or an empty folder.
    void makeFolder(const std::string& relative);
    void removeEntry(const std::string& relative);
    // The names directly in a folder (hidden ones too), in byte order.
    std::vector<std::string> namesIn(const std::string& relative) const;
    std::string readFile(const std::string& relative) const;

    // Host-installer values under the install key.
    void setInstallValue(const std::string& name, const std::string& value);
    std::string installValue(const std::string& name);
    // A list key of the package: NUM and the entries 1..n.
    void setList(const std::string& listName, const std::vector<std::string>& entries);
    // A minimal installation source at `relative` (marker, ICC folder, English texts).
    void makeSource(const std::string& relative = "source");
    // Runs the start-up sequence; true when it ended the run (RunEnded came out).
    bool runStartupToEnd();
    // The result value the host reads.
    std::string result() { return installValue("ICCInstallerRetValue"); }

    std::string root;
    std::unique_ptr<RegistryHive> currentUser;
    std::unique_ptr<RegistryHive> localMachine;
    PosixFileSystem fileSystem;
    std::unique_ptr<MemoryFileSystem> memory;  // the files, after useMemoryFiles
    PosixMachine machine;
    MemoryMachine memoryMachine;  // the machine of a run on `memory`
    IcuTextDecoder textDecoder;
    RecordingUi ui;
    RecordingComponents components;
    std::unique_ptr<RunState> runState;
};

}  // namespace chromaset::test
