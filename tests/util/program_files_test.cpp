// SPDX-License-Identifier: MIT
// getProgramFilesFolder over a small in-memory machine hive.
#include <gtest/gtest.h>

#include <string>

#include "core/util/files/disk_util.h"
#include "memory_registry.h"

namespace chromaset::test {
namespace {

// Checks getProgramFilesFolder against a registry held in memory: the stored ProgramFilesDir text
// comes back ending in a separator, placed inside the quotes if it has them. Each test fills its
// own MemoryHive under this key, so the results do not depend on the computer that runs them.
constexpr std::string_view kVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(GetProgramFilesFolder, EndsTheStoredFolderInASeparator) {
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"/opt/programs", "/opt/programs/"},
        {"/opt/programs/", "/opt/programs/"},
        {"\"/opt/program files\"", "\"/opt/program files/\""},
    };
    for (const auto& c : cases) {
        MemoryHive machine;
        machine.putText(kVersionKey, "ProgramFilesDir", c.stored);
        EXPECT_EQ(getProgramFilesFolder(machine), c.expected) << c.stored;
    }
}

TEST(GetProgramFilesFolder, PassesOnTheFailedReadText) {
    MemoryHive machine;
    // A failed read yields the text "-1", which gets its separator like a folder would; callers
    // therefore see a non-empty text and not an empty one.
    EXPECT_EQ(getProgramFilesFolder(machine), "-1/");
    machine.putText(kVersionKey, "Other", "x");
    EXPECT_EQ(getProgramFilesFolder(machine), "-1/");
    // A damaged hive file refuses the read of a value it holds.
    machine.putText(kVersionKey, "ProgramFilesDir", "/opt/programs");
    // Set up after the value is stored, so that "-1/" here comes from the refused read and not
    // from a missing value.
    machine.failWhen({MemoryHive::Call::queryValue, "CurrentVersion", "ProgramFilesDir",
                      std::nullopt, kRegBadDatabase, -1, 0});
    EXPECT_EQ(getProgramFilesFolder(machine), "-1/");
}

}  // namespace
}  // namespace chromaset::test
