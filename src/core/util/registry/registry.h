// SPDX-License-Identifier: MIT
// The registry as the program sees it: hives that hold keys, keys that hold typed values.
// A backend (SQLite files on POSIX, the real registry on Windows) implements these
// interfaces; the rest of the program reaches them only through RegistryUtil.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace chromaset {

// Value types, numbered as the Windows registry numbers them.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

// Status codes, as the Windows registry functions return them.
inline constexpr int32_t kRegSuccess = 0;
inline constexpr int32_t kRegNotFound = 2;
inline constexpr int32_t kRegAccessDenied = 5;
inline constexpr int32_t kRegInvalidHandle = 6;
inline constexpr int32_t kRegInvalidParameter = 87;
inline constexpr int32_t kRegDiskFull = 112;
inline constexpr int32_t kRegBadPathname = 161;
inline constexpr int32_t kRegMoreData = 234;
inline constexpr int32_t kRegNoMoreItems = 259;
inline constexpr int32_t kRegBadDatabase = 1009;  // the hive file is corrupt or unreadable
inline constexpr int32_t kRegKeyDeleted = 1018;   // the open key was deleted meanwhile

// Access rights of an open key.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020;
inline constexpr uint32_t kKeyReadWriteAccess = 0x003F;  // the mask every helper opens with

// An open key. Destroying it closes it. Texts (names, REG_SZ data) are UTF-8 bytes.
class RegistryKey {
  public:
    virtual ~RegistryKey() = default;

    // Type and size in bytes of a value, without its data.
    virtual int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) = 0;
    // Type and the exact stored bytes of a value.
    virtual int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) = 0;
    virtual int32_t setValue(std::string_view name, uint32_t type, std::string_view data) = 0;
    virtual int32_t deleteValue(std::string_view name) = 0;
    // The subkey at `index` in case-insensitive order; kRegNoMoreItems past the last.
    virtual int32_t enumSubKey(uint32_t index, std::string& name) = 0;
    // The value at `index` in creation order; kRegNoMoreItems past the last.
    virtual int32_t enumValue(uint32_t index, std::string& name, uint32_t& type,
                              std::string& data) = 0;
};

// One hive (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE). Key paths are relative to the hive,
// levels separated by backslashes.
class RegistryHive {
  public:
    virtual ~RegistryHive() = default;

    // Opens the key, creating it and every missing parent first.
    virtual int32_t createKey(std::string_view path, uint32_t access,
                              std::unique_ptr<RegistryKey>& key) = 0;
    // Opens an existing key.
    virtual int32_t openKey(std::string_view path, uint32_t access,
                            std::unique_ptr<RegistryKey>& key) = 0;
    // Deletes a key with all its subkeys and values.
    virtual int32_t deleteKeyTree(std::string_view path) = 0;
    // Makes everything written so far durable on disk.
    virtual void flush() = 0;

    // Several operations as one, from beginTransaction to commitTransaction: no other reader
    // of the hive sees any of them before the commit, and a process that ends before it, or a
    // rollback, leaves none of them. Operations inside read what the transaction wrote. A hive
    // without transactions does each operation at once (the defaults).
    virtual int32_t beginTransaction() { return kRegSuccess; }
    virtual int32_t commitTransaction() { return kRegSuccess; }
    virtual void rollbackTransaction() {}

    // Many reads from one state of the hive, from beginReads to endReads: another process's
    // write is seen by all of them or by none. A write in between ends that state, and the
    // reads after it are each at once. A hive without transactions reads each at once (the
    // defaults).
    virtual void beginReads() {}
    virtual void endReads() {}

    // The root's short name ("HKCU"), with which the log spells the hive's keys; empty for a
    // hive that has none.
    const std::string& rootName() const { return rootName_; }
    void setRootName(std::string name) { rootName_ = std::move(name); }

  private:
    std::string rootName_;
};

// The two hives the program uses.
struct Registry {
    RegistryHive& currentUser;
    RegistryHive& localMachine;
};

}  // namespace chromaset
