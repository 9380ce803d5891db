// SPDX-License-Identifier: MIT
#include "support/core_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "support/memory_registry.h"

namespace chromaset::test {

namespace fs = std::filesystem;

// Makes a fresh temporary folder, two in-memory hives and a run over them; the helpers below then
// act on that one run. Each file helper picks its side by whether `memory` is set: null means the
// real disk under `root`, otherwise the in-memory files on the same paths. Registry helpers go to
// the current-user hive either way.
void CoreFixture::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "chromaset-core-XXXXXX").string();
    // mkdtemp writes the unique name over the XXXXXX in place, so `pattern` holds the real folder
    // path afterwards. On failure the assertion leaves SetUp before any hive or run exists.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // The registry in memory: these tests are of the core's logic; the hive files have their
    // own tests.
    currentUser = std::make_unique<MemoryHive>();
    localMachine = std::make_unique<MemoryHive>();
    // The run's services refer to the hives, so both must exist before this line.
    runState = std::make_unique<RunState>(Services{Registry{*currentUser, *localMachine}, ui,
                                                   fileSystem, textDecoder, components, machine});
    runState->given.currentFolder = root + "/cwd";
    fs::create_directories(runState->given.currentFolder);
}

void CoreFixture::TearDown() {
    // The run goes first because its services refer to the hives and possibly to `memory`.
    runState.reset();
    memory.reset();
    currentUser.reset();
    localMachine.reset();
    std::error_code ignored;
    // With an error code, a failed removal does not throw out of the teardown.
    fs::remove_all(root, ignored);
}

void CoreFixture::useMemoryFiles() {
    memory = std::make_unique<MemoryFileSystem>();
    memory->addFolder(runState->given.currentFolder);
    // Services are given at construction, so changing file systems takes a new run. The hives are
    // shared, so registry values already set stay; of the old run's own state only `currentFolder`
    // is carried over, so a package id must be set after this call.
    auto moved = std::make_unique<RunState>(
        Services{runState->services.registry, ui, *memory, textDecoder, components, memoryMachine});
    moved->given.currentFolder = runState->given.currentFolder;
    runState = std::move(moved);
}

std::string CoreFixture::writeFile(const std::string& relative, const std::string& content) {
    if (memory) {
        memory->addFile(path(relative), content);
        return path(relative);
    }
    const fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

bool CoreFixture::exists(const std::string& relative) const {
    if (memory) {
        // Names spelt exactly, as on the disk (the file system itself finds them in any case).
        std::string folder = "/";
        const std::string full = path(relative);
        size_t start = 1;
        while (start < full.size()) {
            size_t end = full.find('/', start);
            if (end == std::string::npos) end = full.size();
            const std::string name = full.substr(start, end - start);
            start = end + 1;
            if (name.empty()) continue;
            // Looks each level up in its parent's listing: for /tmp/x/A it seeks "tmp" in "/", "x"
            // in "/tmp", then "A" in "/tmp/x", where an entry "a" does not match.
            const std::vector<std::string> names = memory->listNames(folder);
            if (std::find(names.begin(), names.end(), name) == names.end()) return false;
            folder += (folder.back() == '/' ? "" : "/") + name;
        }
        return true;
    }
    return fs::exists(path(relative));
}

void CoreFixture::makeFolder(const std::string& relative) {
    if (memory) {
        memory->addFolder(path(relative));
    } else {
        fs::create_directories(path(relative));
    }
}

void CoreFixture::removeEntry(const std::string& relative) {
    if (!memory) {
        fs::remove(path(relative));
    } else if (memory->kindOf(path(relative)) == EntryKind::folder) {
        memory->removeTree(path(relative));
    } else {
        memory->removeFile(path(relative));
    }
}

std::vector<std::string> CoreFixture::namesIn(const std::string& relative) const {
    if (memory) return memory->listNames(path(relative));
    std::vector<std::string> names;
    std::error_code error;
    // A folder that is missing or can't be read gives an empty list instead of an exception.
    for (fs::directory_iterator it(path(relative), error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string CoreFixture::readFile(const std::string& relative) const {
    // A missing file reads as empty here and on disk; `exists` tells the two apart.
    if (memory) return memory->contentOf(path(relative)).value_or(std::string());
    std::ifstream in(path(relative), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void CoreFixture::setInstallValue(const std::string& name, const std::string& value) {
    writeRegValue(layout::kInstallKey, *currentUser, name, value);
}

std::string CoreFixture::installValue(const std::string& name) {
    return readRegValue(layout::kInstallKey, *currentUser, name);
}

void CoreFixture::setList(const std::string& listName, const std::vector<std::string>& entries) {
    // The key depends on the current package id, so set that first.
    const std::string key = layout::listKey(runState->package.id, listName);
    writeRegValue(key, *currentUser, "NUM", std::to_string(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries count from 1: {"A", "B"} gives NUM=2, 1=A, 2=B. A shorter list written over a
        // longer one leaves the old higher entries in place, beyond NUM.
        writeRegValue(key, *currentUser, std::to_string(i + 1), entries[i]);
    }
}

void CoreFixture::makeSource(const std::string& relative) {
    writeFile(relative + "/Install/ICC/Hueport.exe", "marker");
    writeFile(relative + "/ICCProfile/RGB/srgb.icc", "rgb");
    std::string texts;
    for (int line = 1; line <= 24; ++line) texts += "line " + std::to_string(line) + "\r\n";
    writeFile(relative + "/Install/ICC/ICCData/English ICC Startup.txt", texts);
}

bool CoreFixture::runStartupToEnd() {
    return runStartupSequence(runState->startupRun()) == StepEnd::RunEnded;
}

}  // namespace chromaset::test
