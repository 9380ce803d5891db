// SPDX-License-Identifier: MIT
// RegistryUtil: the program's only way into the registry. Every operation opens its key,
// does one thing and closes it again; none reports an error to its caller but those that
// say so. The registry's own status codes stay in here: what a step sees of a failure is a
// std::error_code of registryCategory().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/util/registry/registry.h"

namespace chromaset {

// The text every read gives when it cannot deliver one.
inline constexpr std::string_view kRegReadFailed = "-1";

// Writes a value (REG_SZ: the text and one NUL; REG_DWORD: the text's numeric value as
// 4 bytes). Other types write nothing. Failures are silent but for the status returned, which
// a step that must know whether the value is stored looks at.
int32_t writeRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name,
                      std::string_view value, uint32_t type = REG_SZ);
// The registry's failures as the core's steps see them: an error whose value is the
// registry's status and whose message says what that means for the registry file.
const std::error_category& registryCategory();
// No error for kRegSuccess; otherwise the status in registryCategory().
std::error_code registryError(int32_t status);

// writeRegValue for a step that must know whether the value is stored.
std::error_code storeRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name,
                              std::string_view value);
// True when the key has a subkey spelt exactly `name` (case-sensitive); false when the key
// cannot be opened.
bool hasSubKey(std::string_view keyPath, RegistryHive& hive, std::string_view name);

// Reads a REG_SZ or REG_DWORD value as text; "-1" when missing, empty, of another type or
// unreadable.
std::string readRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name);
void deleteRegValue(std::string_view keyPath, RegistryHive& hive, std::string_view name);
void createRegKey(std::string_view keyPath, RegistryHive& hive);

// Reads values of one key as readRegValue reads each, through one open key and from one state
// of the hive (RegistryHive::beginReads): a list of thousands of entries is read at the cost
// of one read, and never half before and half after another process rewrites it.
class RegistryKeyReader {
  public:
    RegistryKeyReader(std::string_view keyPath, RegistryHive& hive);
    ~RegistryKeyReader();
    RegistryKeyReader(const RegistryKeyReader&) = delete;
    RegistryKeyReader& operator=(const RegistryKeyReader&) = delete;

    std::string read(std::string_view name);

  private:
    RegistryHive& hive_;
    std::unique_ptr<RegistryKey> key_;
};

// Several operations of one hive made one (RegistryHive::beginTransaction): begun when made,
// rolled back when it goes without a commit.
class RegistryTransaction {
  public:
    explicit RegistryTransaction(RegistryHive& hive)
        : hive_(hive), beginStatus_(hive.beginTransaction()) {}
    ~RegistryTransaction() {
        if (open()) hive_.rollbackTransaction();
    }
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // How the beginning went: an error means no transaction is open.
    std::error_code begun() const { return registryError(beginStatus_); }
    std::error_code commit() {
        if (!open())
            return registryError(beginStatus_ == kRegSuccess ? kRegInvalidHandle : beginStatus_);
        ended_ = true;
        return registryError(hive_.commitTransaction());
    }
    void rollback() {
        if (!open()) return;
        ended_ = true;
        hive_.rollbackTransaction();
    }

  private:
    bool open() const { return beginStatus_ == kRegSuccess && !ended_; }

    RegistryHive& hive_;
    int32_t beginStatus_;
    bool ended_ = false;
};

// The inner steps.
int32_t writeOpenKeyValue(RegistryKey* key, std::string_view name, uint32_t type,
                          std::string_view value);
int32_t readOpenKeyValue(RegistryKey* key, std::string_view name, std::string& value);
std::string stripTrailingNuls(std::string text);

}  // namespace chromaset
