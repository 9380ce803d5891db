// SPDX-License-Identifier: MIT
#include "platform/registry/sqlite_key.h"

#include "platform/registry/hive_database.h"
#include "platform/registry/hive_query.h"
#include "platform/registry/key_names.h"

namespace chromaset {

// Reads, writes and lists the values and subkeys of one key, identified by its row id. Public
// calls lock the database mutex; fetchValue(), loadSubKeys() and loadValues() do not, and rely on
// their caller holding it. queryValueInfo() keeps the bytes it read so that a queryValue() for the
// same name right after needs no second read, and enumeration serves from kept lists. Both compare
// the database's write generation before reusing what they kept.
int32_t SqliteKey::queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) {
    std::lock_guard lock(db_->mutex());
    haveLast_ = false;
    std::string folded = foldName(name);
    if (const int32_t status = fetchValue(folded, lastType_, lastData_); status != kRegSuccess) {
        return status;
    }
    lastFolded_ = std::move(folded);
    lastGeneration_ = db_->generation();
    haveLast_ = true;
    type = lastType_;
    size = static_cast<uint32_t>(lastData_.size());
    return kRegSuccess;
}

int32_t SqliteKey::queryValue(std::string_view name, uint32_t& type, std::string& data) {
    std::lock_guard lock(db_->mutex());
    std::string folded = foldName(name);
    // If queryValueInfo() reported 12 bytes, those 12 come back even when another process has
    // changed the value since. The generation counts writes through this connection, and one to a
    // different key also makes the copy stale.
    if (haveLast_ && lastGeneration_ == db_->generation() && lastFolded_ == folded) {
        haveLast_ = false;
        type = lastType_;
        // The bytes are moved out, so the copy serves once.
        data = std::move(lastData_);
        return kRegSuccess;
    }
    haveLast_ = false;
    return fetchValue(folded, type, data);
}

// The outputs are set only when a row is found. kRegNotFound stands for a missing file as well as
// a missing value.
int32_t SqliteKey::fetchValue(const std::string& folded, uint32_t& type, std::string& data) {
    if (const int32_t ready = db_->ready(false); ready != kRegSuccess) return ready;
    HiveQuery query(*db_, HiveStatement::Value);
    if (!query) return kRegBadDatabase;
    query.bind(1, id_);
    query.bindText(2, folded);
    const int rc = query.step();
    if (rc == SQLITE_DONE) return kRegNotFound;
    if (rc != SQLITE_ROW) return db_->status(rc);
    type = static_cast<uint32_t>(query.number(0));
    data = query.bytes(1);
    return kRegSuccess;
}

int32_t SqliteKey::setValue(std::string_view name, uint32_t type, std::string_view data) {
    if (characterCount(name) > kMaxValueNameChars) return kRegInvalidParameter;
    // bindBlob() narrows the size to int, and 0x7FFFFFFF is the largest that stays positive.
    if (data.size() > 0x7FFFFFFF) return kRegInvalidParameter;
    std::lock_guard lock(db_->mutex());
    if (const int32_t ready = db_->ready(true); ready != kRegSuccess) return ready;
    // Declared before the query, which refers to this text until it ends.
    const std::string folded = foldName(name);
    HiveQuery query(*db_, HiveStatement::SetValue);
    if (!query) return kRegBadDatabase;
    query.bind(1, id_);
    query.bindText(2, name);
    query.bindText(3, folded);
    query.bind(4, type);
    query.bindBlob(5, data);
    const int rc = query.step();
    if (rc != SQLITE_DONE) return db_->status(rc);
    db_->noteWrite();
    return kRegSuccess;
}

int32_t SqliteKey::deleteValue(std::string_view name) {
    std::lock_guard lock(db_->mutex());
    // Asked for reading first, so that a missing file gives kRegNotFound; asking for writing at
    // once would create it.
    if (const int32_t ready = db_->ready(false, true); ready != kRegSuccess) return ready;
    if (const int32_t ready = db_->ready(true); ready != kRegSuccess) return ready;
    const std::string folded = foldName(name);
    HiveQuery query(*db_, HiveStatement::DeleteValue);
    if (!query) return kRegBadDatabase;
    query.bind(1, id_);
    query.bindText(2, folded);
    const int rc = query.step();
    if (rc != SQLITE_DONE) return db_->status(rc);
    // The connection is held under the lock, so the count is this statement's own.
    if (db_->changes() == 0) return kRegNotFound;
    db_->noteWrite();
    return kRegSuccess;
}

int32_t SqliteKey::loadSubKeys() {
    subKeys_.clear();
    HiveQuery query(*db_, HiveStatement::ListSubKeys);
    if (!query) return kRegBadDatabase;
    query.bind(1, id_);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) subKeys_.push_back(query.bytes(0));
    if (rc != SQLITE_DONE) {
        // A listing cut short by an error is not kept.
        subKeys_.clear();
        return db_->status(rc);
    }
    subKeysGeneration_ = db_->generation();
    return kRegSuccess;
}

int32_t SqliteKey::loadValues() {
    values_.clear();
    HiveQuery query(*db_, HiveStatement::ListValues);
    if (!query) return kRegBadDatabase;
    query.bind(1, id_);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        values_.push_back({query.bytes(0), static_cast<uint32_t>(query.number(1)), query.bytes(2)});
    if (rc != SQLITE_DONE) {
        values_.clear();
        return db_->status(rc);
    }
    valuesGeneration_ = db_->generation();
    return kRegSuccess;
}

int32_t SqliteKey::enumSubKey(uint32_t index, std::string& name) {
    std::lock_guard lock(db_->mutex());
    const int32_t ready = db_->ready(false);
    if (ready == kRegNotFound) return kRegNoMoreItems;
    if (ready != kRegSuccess) return ready;
    // Index 0 starts a fresh listing, which picks up other processes' writes that the generation
    // does not count. Later indexes use the kept list: with three subkeys, 1 and 2 come from it
    // and 3 gives kRegNoMoreItems. A write through this connection midway reloads the list, so an
    // index may then name a different subkey.
    if (index == 0 || subKeysGeneration_ != db_->generation())
        if (const int32_t loaded = loadSubKeys(); loaded != kRegSuccess) return loaded;
    if (index >= subKeys_.size()) return kRegNoMoreItems;
    name = subKeys_[index];
    return kRegSuccess;
}

int32_t SqliteKey::enumValue(uint32_t index, std::string& name, uint32_t& type, std::string& data) {
    std::lock_guard lock(db_->mutex());
    const int32_t ready = db_->ready(false);
    // A hive with no file yet lists as empty instead of failing.
    if (ready == kRegNotFound) return kRegNoMoreItems;
    if (ready != kRegSuccess) return ready;
    if (index == 0 || valuesGeneration_ != db_->generation())
        if (const int32_t loaded = loadValues(); loaded != kRegSuccess) return loaded;
    if (index >= values_.size()) return kRegNoMoreItems;
    name = values_[index].name;
    type = values_[index].type;
    data = values_[index].data;
    return kRegSuccess;
}

}  // namespace chromaset
