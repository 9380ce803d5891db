// SPDX-License-Identifier: MIT
// One SQLite hive file and the connection to it, shared by a hive and the keys opened from it.
// The file is opened at the first operation and created (folder 0700, file 0600) only at the
// first write. Statements are prepared once per connection and kept.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace chromaset {

// A key id of the root key of every hive.
inline constexpr int64_t kRootKeyId = 0;

enum class HiveStatement {
    FindKey,
    InsertKey,
    KeyName,
    Value,
    SetValue,
    DeleteValue,
    ListSubKeys,
    ListValues,
    DeleteTreeValues,
    DeleteTreeKeys,
    DeleteAllValues,
    DeleteAllKeys,
    Count
};

class HiveDatabase {
  public:
    explicit HiveDatabase(std::string file);
    ~HiveDatabase();
    HiveDatabase(const HiveDatabase&) = delete;
    HiveDatabase& operator=(const HiveDatabase&) = delete;

    const std::string& file() const { return file_; }
    std::mutex& mutex() { return mutex_; }

    // Makes the connection usable for reading or, with `forWrite`, for writing (creating the
    // file first). Gives kRegNotFound when the file does not exist and only reading is asked,
    // kRegAccessDenied when the file cannot be written, kRegBadDatabase when it cannot be read.
    // `partOfWrite` marks a read that a write follows, so that a failure is reported as one of
    // writing.
    int32_t ready(bool forWrite, bool partOfWrite = false);
    // A cached statement, reset, with its bindings cleared; nullptr after reporting a failure.
    sqlite3_stmt* statement(HiveStatement which);
    // A cached statement that finds the key at the end of a path of `depth` levels in one
    // step (?1..?depth are the folded levels); nullptr for paths deeper than kMaxPathDepth.
    sqlite3_stmt* pathStatement(std::size_t depth);
    static constexpr std::size_t kMaxPathDepth = 16;
    // Turns an SQLite result into a registry status; reports unreadable and locked files.
    int32_t status(int rc);
    // Rows changed by the last statement; the id of the last row inserted.
    int changes() const { return sqlite3_changes(db_); }
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

    // Explicit transactions; while one is open, single operations join it.
    int32_t begin();
    // Writes the pages of the open transaction to the log without committing it, so that a
    // full file system shows itself while the transaction can still be rolled back.
    int32_t prepareCommit();
    int32_t commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    // A read transaction that the single operations join; nothing is written in it. Nothing
    // happens inside another transaction.
    void beginReads();
    void endReads();
    // Write transaction for one operation: begins unless an explicit one is open.
    int32_t beginOperation();
    int32_t endOperation(int32_t status);

    // Counts writes made through this connection, so that enumeration caches know when to
    // reload, and marks the log for the next flush.
    uint64_t generation() const { return generation_; }
    void noteWrite() {
        ++generation_;
        unsynced_ = true;
    }

    // Closing leaves the write-ahead log and its index beside the file instead of copying
    // the log into the file and deleting it, for a process that makes a write or two and
    // ends (the registry tool): flush() then makes the log durable with one sync, which is
    // all a commit needs, and the next process neither copies pages nor makes and syncs a
    // new log. The log is still copied into the file as it grows (wal_autocheckpoint), and by
    // flush() once it is larger than 64 KiB. The hive is then the file and its -wal and -shm.
    void keepLogBetweenProcesses();
    // kRegSuccess once the commits made so far are durable; kRegDiskFull or kRegBadDatabase
    // (reported) when the log cannot be synced.
    int32_t flush();

  private:
    int32_t open();
    int32_t createFile();
    // Lays out a new, empty hive, or tells an empty file from a foreign one.
    int32_t makeSchema(bool forWrite);
    int64_t queryNumber(const char* sql, int& rc);
    int32_t prepareSchema(bool forWrite);
    int32_t exec(const char* sql);
    void close();
    void rollbackIfOpen();
    // Every key row must lead up to the root: rows that form a cycle or name a missing parent
    // make the hive damaged.
    int32_t checkKeyTree();
    void report(std::string_view action, std::string_view reason);
    // What failed, for the report: the operation under way reads or writes.
    std::string_view action() const { return writing_ ? "cannot be written" : "cannot be read"; }

    std::string file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool immutable_ = false;
    bool schemaReady_ = false;
    bool writing_ = false;  // the operation under way writes
    int depth_ = 0;
    bool explicit_ = false;
    bool reads_ = false;  // the explicit transaction is beginReads'
    bool keepLog_ = false;
    bool unsynced_ = false;  // commits made since the last flush
    uint64_t generation_ = 0;
    std::array<sqlite3_stmt*, static_cast<std::size_t>(HiveStatement::Count)> statements_{};
    std::array<sqlite3_stmt*, kMaxPathDepth + 1> pathStatements_{};
};

// The text that starts the one line about an unreadable hive file ("Chromaset: " by default).
void setHiveMessagePrefix(std::string prefix);

}  // namespace chromaset
