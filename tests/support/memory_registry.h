// SPDX-License-Identifier: MIT
// A registry hive held in memory, for tests of the core without hive files: keys and values
// behave as the SQLite hives do on the points the core relies on (names compared without
// regard to case and kept as first spelt, subkeys in folded order, values in creation order,
// exact data bytes; a key deleted while open refuses writes with kRegKeyDeleted and reads as
// empty), and chosen calls fail with a chosen status, so that a refused, damaged or full hive
// can be shown without one.
//
// The case fold covers ASCII only (enough for tests; the store's fold is ICU's). Key paths are
// levels separated by backslashes; empty levels are passed over, a leading backslash is
// refused (kRegBadPathname), a level longer than 255 bytes too (kRegInvalidParameter).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/registry/registry.h"
#include "power_line.h"

namespace chromaset::test {

class MemoryHive : public RegistryHive {
  public:
    // The calls a failure can be set for.
    enum class Call { createKey, openKey, deleteKeyTree, queryValue, setValue, deleteValue };

    // A failure: `call` on a key whose path contains `keyPart` (case folded; empty: any key),
    // for the value `valueName` when one is given (case folded; "" is the default value), for
    // setValue only when the data written is `data` when one is given. The first `skip`
    // matching calls go through; then `times` of them fail (-1: every one) with `status`.
    struct Failure {
        Call call = Call::setValue;
        std::string keyPart;
        std::optional<std::string> valueName;
        std::optional<std::string> data;
        int32_t status = kRegAccessDenied;
        int times = -1;
        int skip = 0;
    };

    MemoryHive();
    ~MemoryHive() override;

    // --- Setting up and looking from the test (no failure applies) ---

    // Stores a value as the key holds it, creating the key and its parents.
    void put(std::string_view key, std::string_view name, uint32_t type, std::string_view data);
    // A REG_SZ value of `text` and its NUL, as the program writes one.
    void putText(std::string_view key, std::string_view name, std::string_view text);
    // The stored type and bytes of a value; nothing when the key or the value is missing.
    std::optional<std::pair<uint32_t, std::string>> get(std::string_view key,
                                                        std::string_view name) const;
    bool hasKey(std::string_view key) const;
    // Every change that went through, in order: "set KEY\NAME=DATA" (data up to its first
    // NUL), "delete KEY\NAME", "create KEY", "delete tree KEY".
    std::vector<std::string> changes() const;

    void failWhen(Failure failure);
    // Counts every change (a set or deleted value, a created key, a deleted tree) from now on
    // on `line` (which must outlive this). Each change is durable once made, as a store that
    // commits every operation would have it.
    void attach(PowerLine& line);

    // --- RegistryHive ---

    int32_t createKey(std::string_view path, uint32_t access,
                      std::unique_ptr<RegistryKey>& key) override;
    int32_t openKey(std::string_view path, uint32_t access,
                    std::unique_ptr<RegistryKey>& key) override;
    int32_t deleteKeyTree(std::string_view path) override;
    void flush() override;
    // A transaction keeps what every key held at its start; a rollback puts that back into the
    // same keys (so keys opened before it stay valid), a commit keeps the changes. One at a
    // time, as a single connection to the hive file has it.
    int32_t beginTransaction() override;
    int32_t commitTransaction() override;
    void rollbackTransaction() override;
    // How often flush was called.
    int flushes() const;

  private:
    struct Node;
    class Key;

    int32_t levelsOf(std::string_view path, std::vector<std::string>& levels) const;
    std::shared_ptr<Node> find(const std::vector<std::string>& levels) const;
    std::shared_ptr<Node> make(const std::vector<std::string>& levels, bool& created);
    std::optional<int32_t> injected(Call call, const std::string& keyPath, std::string_view name,
                                    std::string_view data);
    void record(std::string change);
    void operation();

    mutable std::recursive_mutex mutex_;
    std::shared_ptr<Node> root_;
    struct SavedNode;
    std::vector<SavedNode> saved_;  // what the keys held when the transaction began
    bool inTransaction_ = false;
    std::vector<Failure> failures_;
    std::vector<std::string> changes_;
    int flushes_ = 0;
    PowerLine* powerLine_ = nullptr;
};

// The two hives of a run, in memory.
struct MemoryRegistry {
    MemoryHive currentUser;
    MemoryHive localMachine;
    Registry registry() { return Registry{currentUser, localMachine}; }
};

}  // namespace chromaset::test
