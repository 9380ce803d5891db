// SPDX-License-Identifier: MIT
#include "platform/registry/hive_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/util/registry/registry.h"
#include "platform/registry/key_names.h"

namespace chromaset {
namespace {

// Marks a database as a Chromaset hive ("CREG").
constexpr int32_t kApplicationId = 0x43524547;
// Several processes may use one hive; a writer waits this long for another to finish.
constexpr int kBusyTimeoutMs = 10000;
// The write-ahead log stays between processes, and each process that opens the hive first
// reads all of it to rebuild its index (about 0.7 ms for 1 MiB); past this size flush()
// copies it into the file and empties it, which costs one more sync every few dozen calls.
constexpr off_t kLogKeptBytes = off_t{64} << 10;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER REFERENCES keys(id),"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded);"
    "INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES(0, NULL, '', '');"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY,"
    " key INTEGER NOT NULL REFERENCES keys(id),"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, folded);"
    "PRAGMA application_id = 1129465159;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1129465159);

#define SUBTREE                                             \
    "WITH RECURSIVE t(id) AS (SELECT ?1 UNION SELECT k.id " \
    "FROM keys k JOIN t ON k.parent = t.id) "

constexpr const char* kStatementText[] = {
    "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2",
    "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)",
    "SELECT name FROM keys WHERE id = ?1",
    "SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2",
    "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND folded = ?2",
    "SELECT name FROM keys WHERE parent = ?1 ORDER BY folded",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id",
    SUBTREE "DELETE FROM vals WHERE key IN t",
    SUBTREE "DELETE FROM keys WHERE id IN t",
    "DELETE FROM vals",
    "DELETE FROM keys WHERE id <> 0",
};
#undef SUBTREE
static_assert(std::size(kStatementText) == static_cast<std::size_t>(HiveStatement::Count));

std::mutex reportMutex;
std::string messagePrefix = "Chromaset: ";
std::set<std::string>& reportedFiles() {
    static std::set<std::string> files;
    return files;
}

// Creates every missing folder level of the file's folder, each 0700.
bool createFolders(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = file.substr(0, slash);
    std::size_t pos = 1;
    while (pos <= folder.size()) {
        std::size_t next = folder.find('/', pos);
        if (next == std::string::npos) next = folder.size();
        const std::string level = folder.substr(0, next);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
        pos = next + 1;
    }
    return true;
}

// True when the file starts as an SQLite database does; one that cannot be read passes here,
// so that opening it gives the reason.
bool hasDatabaseHeader(const std::string& file) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return true;
    char start[sizeof kHeader] = {};
    const ssize_t got = pread(fd, start, sizeof start, 0);
    ::close(fd);
    return got < 0 || (got == sizeof start && std::memcmp(start, kHeader, sizeof start) == 0);
}

std::string fileUri(const std::string& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

}  // namespace

void setHiveMessagePrefix(std::string prefix) {
    std::lock_guard lock(reportMutex);
    messagePrefix = std::move(prefix);
}

HiveDatabase::HiveDatabase(std::string file) : file_(std::move(file)) {}

HiveDatabase::~HiveDatabase() {
    std::lock_guard lock(mutex_);
    if (depth_ > 0) rollbackIfOpen();
    depth_ = 0;
    flush();
    close();
}

void HiveDatabase::report(std::string_view action, std::string_view reason) {
    std::lock_guard lock(reportMutex);
    if (!reportedFiles().insert(file_).second) return;
    std::fprintf(stderr, "%sthe registry file %s %.*s: %.*s\n", messagePrefix.c_str(),
                 file_.c_str(), static_cast<int>(action.size()), action.data(),
                 static_cast<int>(reason.size()), reason.data());
    std::fflush(stderr);
}

void HiveDatabase::close() {
    for (auto& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    for (auto& statement : pathStatements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    schemaReady_ = false;
    readOnly_ = false;
    immutable_ = false;
}

int32_t HiveDatabase::exec(const char* sql) {
    return status(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

int32_t HiveDatabase::status(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return kRegSuccess;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return kRegAccessDenied;
        case SQLITE_CONSTRAINT:
            // A value or subkey written into a key that another handle deleted meanwhile.
            return rc == SQLITE_CONSTRAINT_FOREIGNKEY ? kRegKeyDeleted : kRegInvalidParameter;
        case SQLITE_FULL:
            return kRegDiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            report(action(), "it is locked by another process for too long");
            return kRegAccessDenied;
        default:
            report(action(), db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
            return kRegBadDatabase;
    }
}

int32_t HiveDatabase::createFile() {
    if (!createFolders(file_)) {
        report("cannot be created", std::strerror(errno));
        return kRegAccessDenied;
    }
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) return kRegAccessDenied;
        report("cannot be created", std::strerror(errno));
        return kRegBadDatabase;
    }
    ::close(fd);
    return kRegSuccess;
}

int32_t HiveDatabase::open() {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(fileUri(file_, "mode=rw").c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int32_t result = status(rc);
        close();
        return result;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (keepLog_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    return kRegSuccess;
}

int32_t HiveDatabase::prepareSchema(bool forWrite) {
    // Reading the header tells a hive from a foreign or corrupt file.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &check, nullptr);
    int64_t appId = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) appId = sqlite3_column_int64(check, 0);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && readOnly_ && !immutable_ &&
        (rc & 0xFF) != SQLITE_NOTADB && (rc & 0xFF) != SQLITE_CORRUPT) {
        // A hive we may read but not write, whose folder we cannot write either: the shared
        // memory file of the write-ahead log cannot be made, so read it as an unchanging file.
        // Not when the log holds writes, though: the file alone is an older state.
        struct stat log {};
        if (stat((file_ + "-wal").c_str(), &log) == 0 && log.st_size > 0) {
            report(action(),
                   "its write-ahead log " + file_ + "-wal cannot be used: " + sqlite3_errmsg(db_));
            return kRegBadDatabase;
        }
        sqlite3_close(db_);
        db_ = nullptr;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        rc = sqlite3_open_v2(fileUri(file_, "mode=ro&immutable=1").c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) return status(rc);
        readOnly_ = true;
        immutable_ = true;
        return prepareSchema(forWrite);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return status(rc);

    if (appId != kApplicationId) {
        const int32_t result = makeSchema(forWrite);
        if (result != kRegSuccess) return result;
    }
    if (const int32_t tree = checkKeyTree(); tree != kRegSuccess) return tree;
    if (!readOnly_) sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    // Fewer, larger checkpoints: each one syncs the file, and a long list written value by
    // value would otherwise sync it every few hundred writes.
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint = 4000", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    schemaReady_ = true;
    return kRegSuccess;
}

int32_t HiveDatabase::checkKeyTree() {
    // The keys reachable from the root (id 0, whose parent is NULL) within kMaxKeyDepth
    // levels, walked here over one plain read of every key's parent, in the order of the
    // index by parent: SQLite compiles that in a fraction of the time a recursive query
    // takes and reads it without sorting, and every process that opens the hive makes this
    // check. Each row has one parent, so a key is reached at most once and a cycle, which
    // cannot hold the root, is never entered; the depth bound stops a chain too deep to walk.
    sqlite3_stmt* rows = nullptr;
    int rc =
        sqlite3_prepare_v2(db_, "SELECT parent, id FROM keys ORDER BY parent", -1, &rows, nullptr);
    std::vector<std::pair<int64_t, int64_t>> edges;  // (parent, key), by parent
    bool rootFound = false;
    std::size_t keys = 0;
    while (rc == SQLITE_OK && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
        ++keys;
        const bool hasParent = sqlite3_column_type(rows, 0) != SQLITE_NULL;
        const int64_t id = sqlite3_column_int64(rows, 1);
        if (id == kRootKeyId)
            rootFound = !hasParent;
        else if (hasParent)
            edges.emplace_back(sqlite3_column_int64(rows, 0), id);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) return status(rc);
    std::size_t reached = 0;
    if (rootFound) {
        std::vector<int64_t> level{kRootKeyId}, next;
        reached = 1;
        const auto byParent = [](const std::pair<int64_t, int64_t>& edge, int64_t parent) {
            return edge.first < parent;
        };
        for (std::size_t depth = 0; depth < kMaxKeyDepth && !level.empty(); ++depth) {
            next.clear();
            for (const int64_t parent : level) {
                for (auto edge = std::lower_bound(edges.begin(), edges.end(), parent, byParent);
                     edge != edges.end() && edge->first == parent; ++edge)
                    next.push_back(edge->second);
            }
            reached += next.size();
            level.swap(next);
        }
    }
    if (rootFound && reached == keys) return kRegSuccess;
    report(action(),
           "it is damaged (its keys form a cycle, name a missing parent key or lie deeper "
           "than " +
               std::to_string(kMaxKeyDepth) + " levels)");
    return kRegBadDatabase;
}

int64_t HiveDatabase::queryNumber(const char* sql, int& rc) {
    sqlite3_stmt* query = nullptr;
    int64_t number = 0;
    rc = sqlite3_prepare_v2(db_, sql, -1, &query, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(query)) == SQLITE_ROW) {
        number = sqlite3_column_int64(query, 0);
    }
    sqlite3_finalize(query);
    return number;
}

int32_t HiveDatabase::makeSchema(bool forWrite) {
    // A file without our mark is either empty (a hive nothing was written to yet, perhaps
    // being made by another process right now) or foreign. The mark and the tables are read
    // again inside one transaction, so both come from the same state of the file; a writer
    // takes the write lock first, so that only one process lays out a new hive.
    const bool write = forWrite && !readOnly_;
    if (write) sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    int32_t result = exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    if (result != kRegSuccess) return result;
    int rc = SQLITE_OK;
    const int64_t appId = queryNumber("PRAGMA application_id", rc);
    const int64_t tables =
        rc == SQLITE_ROW ? queryNumber("SELECT count(*) FROM sqlite_master", rc) : 0;
    if (rc != SQLITE_ROW) {
        exec("ROLLBACK");
        return status(rc);
    }
    if (appId == kApplicationId) return exec("COMMIT");
    if (tables > 0) {
        exec("ROLLBACK");
        report(action(), "it is not a Chromaset registry file");
        return kRegBadDatabase;
    }
    if (!write) {
        exec("ROLLBACK");
        return forWrite ? kRegAccessDenied : kRegNotFound;
    }
    result = exec(kSchema);
    if (result == kRegSuccess) result = exec("COMMIT");
    if (result != kRegSuccess) exec("ROLLBACK");
    return result;
}

int32_t HiveDatabase::ready(bool forWrite, bool partOfWrite) {
    // A write ends a read transaction first: rolling it back at its end would lose the write.
    // Every write, and every transaction that may write, is readied so.
    if (forWrite || partOfWrite) endReads();
    writing_ = forWrite || partOfWrite;
    if (db_ && schemaReady_) return forWrite && readOnly_ ? kRegAccessDenied : kRegSuccess;
    if (!db_) {
        struct stat info {};
        if (stat(file_.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                if (errno == EACCES) return kRegAccessDenied;
                report(action(), std::strerror(errno));
                return kRegBadDatabase;
            }
            if (!forWrite) return kRegNotFound;
            const int32_t created = createFile();
            if (created != kRegSuccess) return created;
        } else if (info.st_size > 0 && !hasDatabaseHeader(file_)) {
            // SQLite would read the pages a log beside the file holds and never look at the
            // file itself: a file replaced by something else must not pass for the hive.
            report(action(), "file is not a database");
            return kRegBadDatabase;
        }
        const int32_t opened = open();
        if (opened != kRegSuccess) return opened;
    }
    const int32_t result = prepareSchema(forWrite);
    if (result != kRegSuccess && result != kRegNotFound && result != kRegAccessDenied) close();
    if (result == kRegSuccess && forWrite && readOnly_) return kRegAccessDenied;
    return result;
}

sqlite3_stmt* HiveDatabase::statement(HiveStatement which) {
    sqlite3_stmt*& statement = statements_[static_cast<std::size_t>(which)];
    if (!statement) {
        const int rc = sqlite3_prepare_v3(db_, kStatementText[static_cast<std::size_t>(which)], -1,
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            status(rc);
            sqlite3_finalize(statement);
            statement = nullptr;
        }
    }
    return statement;
}

sqlite3_stmt* HiveDatabase::pathStatement(std::size_t depth) {
    if (depth == 0 || depth > kMaxPathDepth) return nullptr;
    sqlite3_stmt*& statement = pathStatements_[depth];
    if (!statement) {
        // SELECT k3.id FROM keys k1 JOIN keys k2 ON k2.parent = k1.id AND k2.folded = ?2
        // JOIN keys k3 ON ... WHERE k1.parent = 0 AND k1.folded = ?1
        std::string sql = "SELECT k" + std::to_string(depth) + ".id FROM keys k1";
        for (std::size_t i = 2; i <= depth; ++i) {
            const std::string k = "k" + std::to_string(i);
            sql += " JOIN keys " + k + " ON " + k + ".parent = k" + std::to_string(i - 1) +
                   ".id AND " + k + ".folded = ?" + std::to_string(i);
        }
        sql += " WHERE k1.parent = 0 AND k1.folded = ?1";
        const int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr);
        if (rc != SQLITE_OK) {
            status(rc);
            sqlite3_finalize(statement);
            statement = nullptr;
        }
    }
    return statement;
}

int32_t HiveDatabase::begin() {
    if (depth_ > 0) return kRegInvalidParameter;
    const int32_t result = exec("BEGIN IMMEDIATE");
    if (result == kRegSuccess) {
        depth_ = 1;
        explicit_ = true;
    }
    return result;
}

void HiveDatabase::beginReads() {
    if (depth_ > 0) return;
    if (exec("BEGIN") == kRegSuccess) {
        depth_ = 1;
        explicit_ = true;
        reads_ = true;
    }
}

void HiveDatabase::endReads() {
    if (!reads_) return;
    reads_ = false;
    rollbackIfOpen();
    depth_ = 0;
    explicit_ = false;
}

void HiveDatabase::rollbackIfOpen() {
    // SQLite may have rolled back already (after a full file system, for one); a ROLLBACK
    // without a transaction would only report an error.
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

int32_t HiveDatabase::prepareCommit() {
    if (depth_ == 0) return kRegInvalidParameter;
    return status(sqlite3_db_cacheflush(db_));
}

int32_t HiveDatabase::commit() {
    if (depth_ == 0) return kRegInvalidParameter;
    const int32_t result = exec("COMMIT");
    if (result != kRegSuccess) rollbackIfOpen();
    depth_ = 0;
    explicit_ = false;
    return result;
}

void HiveDatabase::rollback() {
    if (depth_ == 0) return;
    rollbackIfOpen();
    depth_ = 0;
    explicit_ = false;
    ++generation_;
}

int32_t HiveDatabase::beginOperation() {
    if (explicit_) return kRegSuccess;
    const int32_t result = exec("BEGIN IMMEDIATE");
    if (result == kRegSuccess) depth_ = 1;
    return result;
}

int32_t HiveDatabase::endOperation(int32_t result) {
    if (explicit_) return result;
    if (depth_ == 0) return result;
    depth_ = 0;
    if (result != kRegSuccess) {
        rollbackIfOpen();
        return result;
    }
    const int32_t committed = exec("COMMIT");
    if (committed != kRegSuccess) rollbackIfOpen();
    return committed;
}

void HiveDatabase::keepLogBetweenProcesses() {
    keepLog_ = true;
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

int32_t HiveDatabase::flush() {
    if (!db_ || readOnly_ || depth_ > 0) return kRegSuccess;
    if (!keepLog_) {
        // The log is synced before its pages are copied, and the database after: everything
        // written so far is on disk without waiting for readers of other processes.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return kRegSuccess;
    }
    if (!unsynced_) return kRegSuccess;
    // The commits since the last flush are in the write-ahead log: one sync of the log makes
    // them survive a power cut (the first sync of a new log syncs its folder too).
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        !log || !log->pMethods) {
        report("cannot be written", "its write-ahead log is not open");
        return kRegBadDatabase;
    }
    const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if ((rc & 0xFF) == SQLITE_FULL) return kRegDiskFull;
    if (rc != SQLITE_OK) {
        report("cannot be written", sqlite3_errstr(rc));
        return kRegBadDatabase;
    }
    unsynced_ = false;
    sqlite3_int64 logBytes = 0;
    if (log->pMethods->xFileSize(log, &logBytes) != SQLITE_OK || logBytes <= kLogKeptBytes)
        return kRegSuccess;
    // A large log is copied into the file (synced) and emptied, unless another process is
    // using it right now: then it is left for a later flush, without waiting.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return kRegSuccess;
}

}  // namespace chromaset
