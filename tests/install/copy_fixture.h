// SPDX-License-Identifier: MIT
// A sandbox for the copy: a temporary folder holding an installation source and a target
// folder, the registry hives in memory, and the groups of a run over them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/text/icu_text_decoder.h"
#include "support/memory_machine.h"
#include "support/recording_components.h"
#include "support/recording_ui.h"
#include "support/run_state.h"

namespace chromaset::test {

// A folder's plain content: relative path -> bytes (hidden entries included).
using FolderContent = std::map<std::string, std::string>;

// Everything below `folder`, recursively; folders appear as "name/" with no content.
FolderContent contentOf(const std::string& folder);
// The hidden names anywhere below `folder`.
std::vector<std::string> hiddenEntriesBelow(const std::string& folder);
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// A new unique temporary folder.
std::string makeTempFolder(const char* prefix);

class CopyFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& relative) const { return root + "/" + relative; }
    // A source file under the installation source, e.g. "ICCProfile/a/1.icc".
    void sourceFile(const std::string& relative, const std::string& content = "data");
    // A list of the package: "NUM" and the entries 1..n.
    void setList(const std::string& listName, const std::vector<std::string>& entries);
    void setIccList(const std::vector<std::string>& entries);
    void setTrcList(const std::vector<std::string>& entries);
    std::string resultValue();
    // Runs the copy; true when it ended the run (RunEnded came out).
    bool runCopy();
    // Puts a tmpfs of `kilobytes` at the destination, taken off again at the end; false when
    // this system does not let us.
    bool mountSmallDestination(int kilobytes);
    // The groups of a run with the same folders, package and registry as `runState`, over `files`.
    std::unique_ptr<RunState> stateOver(FileSystem& files);

    std::string root;
    std::string source;  // the installation source, ending in "/"
    std::string dest;    // the target application's folder, ending in "/"
    std::unique_ptr<RegistryHive> currentUser;
    std::unique_ptr<RegistryHive> localMachine;
    RecordingUi ui;
    PosixFileSystem fileSystem;
    PosixMachine machine;
    MemoryMachine memoryMachine;  // the machine of a run on the in-memory file system
    IcuTextDecoder textDecoder;
    RecordingComponents components;
    std::unique_ptr<RunState> runState;
    bool mounted = false;
};

}  // namespace chromaset::test
