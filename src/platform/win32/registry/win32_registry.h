// SPDX-License-Identifier: MIT
// The real Windows registry behind the program's registry interface, through the
// wide-character functions. Names and REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data cross the
// interface as UTF-8 and are stored as UTF-16, so every byte count the program sees is that of
// the UTF-8 form, as the ANSI functions give the byte count of the ANSI form; a string value
// stored without its NUL, with extra NULs or with size 0 reads back so. Other types pass as
// raw bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/registry/registry.h"
#include "platform/win32/windows_api.h"

namespace chromaset {

class Win32RegistryHive : public RegistryHive {
  public:
    // `root` is HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (or a key opened below one, for
    // tests); `rootName` is how the log spells it.
    Win32RegistryHive(HKEY root, std::string rootName);
    ~Win32RegistryHive() override;

    // Key paths are split as the program's other hive splits them: a trailing backslash and
    // empty levels are passed over, a leading backslash is ERROR_BAD_PATHNAME. A key that
    // cannot be opened with the mask asked for, for want of rights, opens for reading.
    int32_t createKey(std::string_view path, uint32_t access,
                      std::unique_ptr<RegistryKey>& key) override;
    int32_t openKey(std::string_view path, uint32_t access,
                    std::unique_ptr<RegistryKey>& key) override;
    // The empty path (the root itself) is refused with ERROR_ACCESS_DENIED.
    int32_t deleteKeyTree(std::string_view path) override;
    void flush() override;

    // Many operations as one change (an import). The registry cannot hold them back, so each
    // is made at once and what it replaced is noted: rollback puts back every key and value
    // the transaction changed, in reverse order. A crash in between is not undone.
    int32_t begin();
    int32_t prepareCommit() { return kRegSuccess; }
    int32_t commit();
    void rollback();

    // For the keys: notes how to undo a change while a transaction is open.
    void noteUndo(std::function<void()> undo);
    bool inTransaction() const { return inTransaction_; }
    HKEY root() const { return root_; }

  private:
    HKEY root_;
    bool inTransaction_ = false;
    std::vector<std::function<void()>> undo_;
};

// The user's and the machine's hive.
std::unique_ptr<Win32RegistryHive> openCurrentUserHive();
std::unique_ptr<Win32RegistryHive> openLocalMachineHive();

}  // namespace chromaset
