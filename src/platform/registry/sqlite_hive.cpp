// SPDX-License-Identifier: MIT
#include "platform/registry/sqlite_hive.h"

#include "platform/registry/hive_database.h"
#include "platform/registry/hive_query.h"
#include "platform/registry/key_names.h"
#include "platform/registry/sqlite_key.h"

namespace chromaset {

// Stores a registry tree as database rows, where a key is found by its parent's id and its folded
// name. The path operations split the path into levels, lock the connection's mutex, make the
// database ready and walk down from the root id. Changes to keys run between beginOperation and
// endOperation, and noteWrite follows once they have succeeded. A key is handed out as an id with
// a shared reference to the connection, so it can outlive the hive object.
SqliteHive::SqliteHive(std::string file) : db_(std::make_shared<HiveDatabase>(std::move(file))) {}

// The outcome of this last flush is dropped; a caller that must know it calls syncWrites before.
SqliteHive::~SqliteHive() {
    flush();
}

const std::string& SqliteHive::file() const {
    return db_->file();
}

// The caller holds the mutex. A missing level is no error: the result is still kRegSuccess, so
// callers must compare `found` with the number of levels. With only "a" present, "a\b\c" gives
// found = 1 and the id of "a".
int32_t SqliteHive::resolve(const std::vector<std::string_view>& levels, std::size_t& found,
                            int64_t& id) {
    found = 0;
    id = kRootKeyId;
    // The whole path in one statement (one read transaction) when it exists.
    if (sqlite3_stmt* whole = db_->pathStatement(levels.size())) {
        // Declared before the query, so the strings live at least as long as the query they are
        // bound to.
        std::vector<std::string> folded;
        folded.reserve(levels.size());
        for (const std::string_view level : levels) folded.push_back(foldName(level));
        HiveQuery query(whole);
        for (std::size_t i = 0; i < folded.size(); ++i)
            query.bindText(static_cast<int>(i) + 1, folded[i]);
        const int rc = query.step();
        if (rc == SQLITE_ROW) {
            id = query.number(0);
            found = levels.size();
            return kRegSuccess;
        }
        // SQLITE_DONE means no row, which does not tell which level is missing, so the walk below
        // finds out.
        if (rc != SQLITE_DONE) return db_->status(rc);
    }
    // Level by level, to learn how much of the path exists.
    for (const std::string_view level : levels) {
        const std::string folded = foldName(level);
        HiveQuery query(*db_, HiveStatement::FindKey);
        if (!query) return kRegBadDatabase;
        query.bind(1, id);
        query.bindText(2, folded);
        const int rc = query.step();
        // `id` stays at the deepest key that exists, the parent for the first level createKey has
        // to insert.
        if (rc == SQLITE_DONE) return kRegSuccess;
        if (rc != SQLITE_ROW) return db_->status(rc);
        id = query.number(0);
        ++found;
    }
    return kRegSuccess;
}

int32_t SqliteHive::createKey(std::string_view path, uint32_t /*access*/,
                              std::unique_ptr<RegistryKey>& key) {
    // Cleared first, so that every failure leaves the caller with a null key.
    key.reset();
    std::vector<std::string_view> levels;
    if (const int32_t split = splitKeyPath(path, levels); split != kRegSuccess) return split;
    std::lock_guard lock(db_->mutex());
    std::size_t found = 0;
    int64_t id = kRootKeyId;
    int32_t result = db_->ready(false, true);
    if (result == kRegSuccess)
        result = resolve(levels, found, id);
    else if (result != kRegNotFound)
        return result;

    // A path that exists in full skips this block and writes nothing. A failed lookup enters it
    // too, and its result is replaced by that of the lookup made inside the write.
    if (result != kRegSuccess || found < levels.size()) {
        if ((result = db_->ready(true)) != kRegSuccess) return result;
        if ((result = db_->beginOperation()) != kRegSuccess) return result;
        // Another process may have made some levels meanwhile: look again inside the write.
        result = resolve(levels, found, id);
        // With levels a, b, c and found = 1, this inserts b under a, then c under the new b. The
        // first failure ends the loop.
        for (std::size_t i = found; result == kRegSuccess && i < levels.size(); ++i) {
            const std::string folded = foldName(levels[i]);
            HiveQuery query(*db_, HiveStatement::InsertKey);
            if (!query) {
                result = kRegBadDatabase;
                break;
            }
            query.bind(1, id);
            query.bindText(2, levels[i]);
            query.bindText(3, folded);
            const int rc = query.step();
            if (rc != SQLITE_DONE)
                result = db_->status(rc);
            else
                id = db_->lastInsertId();
        }
        // Reached after a failed insert too, with that failure as the argument, so an operation
        // that was begun is also ended.
        if ((result = db_->endOperation(result)) != kRegSuccess) return result;
        db_->noteWrite();
    }
    key = std::make_unique<SqliteKey>(db_, id);
    return kRegSuccess;
}

int32_t SqliteHive::openKey(std::string_view path, uint32_t /*access*/,
                            std::unique_ptr<RegistryKey>& key) {
    key.reset();
    std::vector<std::string_view> levels;
    if (const int32_t split = splitKeyPath(path, levels); split != kRegSuccess) return split;
    std::lock_guard lock(db_->mutex());
    std::size_t found = 0;
    int64_t id = kRootKeyId;
    int32_t result = db_->ready(false);
    // The root opens even when there is no database yet: found and the level count are both 0, and
    // `id` is still the root's.
    if (result == kRegNotFound && levels.empty())
        result = kRegSuccess;
    else if (result == kRegSuccess)
        result = resolve(levels, found, id);
    if (result != kRegSuccess) return result;
    if (found < levels.size()) return kRegNotFound;
    key = std::make_unique<SqliteKey>(db_, id);
    return kRegSuccess;
}

int32_t SqliteHive::deleteKeyTree(std::string_view path) {
    std::vector<std::string_view> levels;
    if (const int32_t split = splitKeyPath(path, levels); split != kRegSuccess) return split;
    std::lock_guard lock(db_->mutex());
    std::size_t found = 0;
    int64_t id = kRootKeyId;
    int32_t result = db_->ready(false, true);
    // With no database the empty path has nothing to delete, which is success, while a named key
    // is not found.
    if (result == kRegNotFound) return levels.empty() ? kRegSuccess : kRegNotFound;
    if (result == kRegSuccess) result = resolve(levels, found, id);
    if (result != kRegSuccess) return result;
    if (found < levels.size()) return kRegNotFound;
    // Asked for only once the key is known to exist, so a missing path never gets as far as
    // preparing a write.
    if ((result = db_->ready(true)) != kRegSuccess) return result;
    if ((result = db_->beginOperation()) != kRegSuccess) return result;
    const bool whole = id == kRootKeyId;
    // Values go first, while the key rows they belong to still exist.
    for (HiveStatement which :
         {whole ? HiveStatement::DeleteAllValues : HiveStatement::DeleteTreeValues,
          whole ? HiveStatement::DeleteAllKeys : HiveStatement::DeleteTreeKeys}) {
        HiveQuery query(*db_, which);
        if (!query) {
            result = kRegBadDatabase;
            break;
        }
        // The statements for the whole hive have no key id to bind.
        if (!whole) query.bind(1, id);
        const int rc = query.step();
        if (rc != SQLITE_DONE) {
            result = db_->status(rc);
            break;
        }
    }
    if ((result = db_->endOperation(result)) != kRegSuccess) return result;
    db_->noteWrite();
    return kRegSuccess;
}

void SqliteHive::flush() {
    syncWrites();
}

int32_t SqliteHive::syncWrites() {
    std::lock_guard lock(db_->mutex());
    return db_->flush();
}

void SqliteHive::keepLogBetweenProcesses() {
    std::lock_guard lock(db_->mutex());
    db_->keepLogBetweenProcesses();
}

// The mutex is held for this call only; the transaction stays open after it, until commit or
// rollback.
int32_t SqliteHive::begin() {
    std::lock_guard lock(db_->mutex());
    if (const int32_t ready = db_->ready(true); ready != kRegSuccess) return ready;
    return db_->begin();
}

void SqliteHive::beginReads() {
    std::lock_guard lock(db_->mutex());
    // A hive that cannot be read yet (no file) is read as before, each read at once.
    if (db_->ready(false) == kRegSuccess) db_->beginReads();
}

void SqliteHive::endReads() {
    std::lock_guard lock(db_->mutex());
    db_->endReads();
}

int32_t SqliteHive::prepareCommit() {
    std::lock_guard lock(db_->mutex());
    return db_->prepareCommit();
}

int32_t SqliteHive::commit() {
    std::lock_guard lock(db_->mutex());
    const int32_t result = db_->commit();
    // A failed commit is not noted as a write.
    if (result == kRegSuccess) db_->noteWrite();
    return result;
}

void SqliteHive::rollback() {
    std::lock_guard lock(db_->mutex());
    db_->rollback();
}

std::unique_ptr<RegistryHive> openSqliteHive(const std::string& file) {
    return std::make_unique<SqliteHive>(file);
}

}  // namespace chromaset
