// SPDX-License-Identifier: MIT
#include "copy_fixture.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/install/copy_by_lists.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "support/memory_registry.h"

namespace chromaset::test {

namespace fs = std::filesystem;

// Walks with error codes rather than exceptions from the iterator: a folder that does not exist
// gives an empty map, and an error on the way ends the walk with what was gathered so far.
FolderContent contentOf(const std::string& folder) {
    FolderContent content;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (it->is_directory()) {
            content[relative + "/"] = "";
        } else {
            content[relative] = readFile(it->path().string());
        }
    }
    return content;
}

std::vector<std::string> hiddenEntriesBelow(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const auto& [name, bytes] : contentOf(folder)) {
        // The trailing slash has to go first, because the file name of a path ending in "/" is
        // empty and has no front character. "ModelA/.x/" becomes "ModelA/.x", whose last part ".x"
        // counts as hidden; a plain file inside it, "ModelA/.x/a", does not.
        const fs::path path(name.back() == '/' ? name.substr(0, name.size() - 1) : name);
        if (path.filename().string().front() == '.') hidden.push_back(name);
    }
    return hidden;
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so it is closed and its bytes are written out by the end of this
    // statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still exists here.
    return lstat(path.c_str(), &st) == 0;
}

std::string makeTempFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp writes the unique name over the X's in place, so `pattern` holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void CopyFixture::SetUp() {
    root = makeTempFolder("chromaset-copy");
    source = root + "/source/";
    dest = root + "/target/";
    fs::create_directories(source + "ICCProfile");
    fs::create_directories(source + "density");
    fs::create_directories(dest);
    // The registry in memory: these tests are of the core's logic; the hive files have their
    // own tests.
    currentUser = std::make_unique<MemoryHive>();
    localMachine = std::make_unique<MemoryHive>();
    runState = std::make_unique<RunState>(Services{Registry{*currentUser, *localMachine}, ui,
                                                   fileSystem, textDecoder, components, machine});
    runState->source.root = source;
    runState->source.iccDir = source + "ICCProfile/";
    runState->source.densityDir = source + "density/";
    runState->source.ppdDir = source + "install/PPDFolder/English/pkg/";
    runState->package.id = "PKG-1";
    runState->destination.root = dest;
    // Start from "1", so that the "2" a test expects after a failed run can only have been written
    // by that run.
    writeRegValue(layout::kInstallKey, *currentUser, layout::kResultValue, "1");
}

void CopyFixture::TearDown() {
    // The tmpfs has to come off before the folder tree is removed, since a mount point cannot be
    // deleted. MNT_DETACH takes it off even while something still uses it.
    if (mounted) umount2(dest.c_str(), MNT_DETACH);
    // The run state goes before the hives it was built over.
    runState.reset();
    currentUser.reset();
    localMachine.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

// The tmpfs covers whatever `dest` already holds, so call this before writing there.
bool CopyFixture::mountSmallDestination(int kilobytes) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted = mount("tmpfs", dest.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted;
}

void CopyFixture::sourceFile(const std::string& relative, const std::string& content) {
    writeFile(source + relative, content);
}

// {"ModelA", "ModelB"} gives NUM=2, 1=ModelA, 2=ModelB. A shorter list set later lowers NUM but
// leaves the higher numbers in place.
void CopyFixture::setList(const std::string& listName, const std::vector<std::string>& entries) {
    const std::string key = layout::listKey(runState->package.id, listName);
    writeRegValue(key, *currentUser, "NUM", std::to_string(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        writeRegValue(key, *currentUser, std::to_string(i + 1), entries[i]);
    }
}

void CopyFixture::setIccList(const std::vector<std::string>& entries) {
    setList(std::string(layout::kIccListName), entries);
}

void CopyFixture::setTrcList(const std::vector<std::string>& entries) {
    setList(std::string(layout::kTrcListName), entries);
}

std::string CopyFixture::resultValue() {
    return readRegValue(layout::kInstallKey, *currentUser, layout::kResultValue);
}

bool CopyFixture::runCopy() {
    const StepEnd end = iccCopyOnRegList(runState->copyRun());
    // Reports the unexpected end without stopping the test; the function then returns false, as it
    // does for Continue.
    EXPECT_NE(end, StepEnd::BackToSelection);
    return end == StepEnd::RunEnded;
}

// Registry, window and the other services are shared with `runState`; the folders and the package
// id are copied now, so later changes to them do not carry over. `files` has to outlive the
// returned state.
std::unique_ptr<RunState> CopyFixture::stateOver(FileSystem& files) {
    auto other = std::make_unique<RunState>(
        Services{runState->services.registry, ui, files, textDecoder, components, machine});
    other->source.root = runState->source.root;
    other->source.iccDir = runState->source.iccDir;
    other->source.densityDir = runState->source.densityDir;
    other->source.ppdDir = runState->source.ppdDir;
    other->source.xmlDir = runState->source.xmlDir;
    other->package.id = runState->package.id;
    other->destination.root = runState->destination.root;
    return other;
}

}  // namespace chromaset::test
