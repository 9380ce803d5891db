// SPDX-License-Identifier: MIT
// An open key of a SQLite hive: the key's id and the shared connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/util/registry/registry.h"

namespace chromaset {

class HiveDatabase;

class SqliteKey : public RegistryKey {
  public:
    SqliteKey(std::shared_ptr<HiveDatabase> db, int64_t id) : db_(std::move(db)), id_(id) {}

    int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override;
    int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override;
    int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override;
    int32_t deleteValue(std::string_view name) override;
    int32_t enumSubKey(uint32_t index, std::string& name) override;
    int32_t enumValue(uint32_t index, std::string& name, uint32_t& type,
                      std::string& data) override;

  private:
    struct Value {
        std::string name;
        uint32_t type;
        std::string data;
    };
    // Enumeration reads the whole list at index 0 (or after a write) and walks it after.
    // Reads a value's type and bytes by its folded name; the caller holds the mutex.
    int32_t fetchValue(const std::string& folded, uint32_t& type, std::string& data);
    int32_t loadSubKeys();
    int32_t loadValues();

    std::shared_ptr<HiveDatabase> db_;
    int64_t id_;
    // queryValueInfo reads the data too and keeps it for a queryValue of the same name that
    // follows at once (as every read of the helpers does), saving a second transaction.
    bool haveLast_ = false;
    std::string lastFolded_;
    uint32_t lastType_ = 0;
    std::string lastData_;
    uint64_t lastGeneration_ = 0;
    std::vector<std::string> subKeys_;
    uint64_t subKeysGeneration_ = ~uint64_t{0};
    std::vector<Value> values_;
    uint64_t valuesGeneration_ = ~uint64_t{0};
};

}  // namespace chromaset
