// SPDX-License-Identifier: MIT
// What only the real registry's backend does: an import's changes undone on failure, and the
// hive roots the program names.
#include "platform/win32/registry/win32_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "../conformance/backends.h"
#include "core/util/registry/registry_util.h"

namespace chromaset {
namespace {

// Checks the transaction and root behaviour of the Win32 hive. The two transaction tests take a
// hive from the same scratch factory, change keys and values after begin(), and then leave by
// rollback(), or by prepareCommit() followed by commit(). They read the result back through that
// same hive, so they judge stored state and not only status codes. The last test opens the current
// user's root and needs its Software key to exist.
TEST(Win32RegistryTransaction, RollbackPutsBackEveryKeyAndValueItChanged) {
    const conformance::Scratch scratch;
    std::unique_ptr<RegistryHive> base = conformance::makeScratchHive(scratch);
    // The cast is unchecked, so makeScratchHive must really hand out a Win32RegistryHive here.
    auto& hive = static_cast<Win32RegistryHive&>(*base);
    writeRegValue("Kept", hive, "value", "old");
    writeRegValue("Kept", hive, "other", "stays");
    writeRegValue("Doomed\\Below", hive, "deep", "tree");
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(hive.begin(), kRegSuccess);
    writeRegValue("Kept", hive, "value", "new");
    writeRegValue("Kept", hive, "added", "x");
    deleteRegValue("Kept", hive, "other");
    writeRegValue("Fresh\\Key\\Path", hive, "v", "1");
    ASSERT_EQ(hive.deleteKeyTree("Doomed"), kRegSuccess);
    // Sees the new value before the rollback, so that "old" afterwards proves an undo and not a
    // write that never landed.
    EXPECT_EQ(readRegValue("Kept", hive, "value"), "new");
    hive.rollback();
    EXPECT_EQ(readRegValue("Kept", hive, "value"), "old");
    EXPECT_EQ(readRegValue("Kept", hive, "other"), "stays");
    // readRegValue gives "-1" for a value that is not there, so the added value is gone and not
    // merely empty.
    EXPECT_EQ(readRegValue("Kept", hive, "added"), "-1");
    EXPECT_EQ(hive.openKey("Fresh", kKeyReadWriteAccess, key), kRegNotFound);
    EXPECT_EQ(readRegValue("Doomed\\Below", hive, "deep"), "tree");
}

TEST(Win32RegistryTransaction, ACommitKeepsEverything) {
    const conformance::Scratch scratch;
    std::unique_ptr<RegistryHive> base = conformance::makeScratchHive(scratch);
    auto& hive = static_cast<Win32RegistryHive&>(*base);
    ASSERT_EQ(hive.begin(), kRegSuccess);
    writeRegValue("A\\B", hive, "v", "1");
    ASSERT_EQ(hive.prepareCommit(), kRegSuccess);
    ASSERT_EQ(hive.commit(), kRegSuccess);
    hive.rollback();  // nothing left to undo
    EXPECT_EQ(readRegValue("A\\B", hive, "v"), "1");
}

TEST(Win32RegistryHive, TheRootItselfIsNotDeleted) {
    std::unique_ptr<Win32RegistryHive> user = openCurrentUserHive();
    EXPECT_EQ(user->rootName(), "HKCU");
    // The empty path stands for the root and is denied, while a lone backslash fails as a
    // malformed path, hence two different codes.
    EXPECT_EQ(user->deleteKeyTree(""), kRegAccessDenied);
    EXPECT_EQ(user->deleteKeyTree("\\"), kRegBadPathname);
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(user->openKey("Software", kKeyReadWriteAccess, key), kRegSuccess);
}

}  // namespace
}  // namespace chromaset
