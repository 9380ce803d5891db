// SPDX-License-Identifier: MIT
// One use of a cached statement: binds, steps, and resets the statement when done.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/hive_database.h"

namespace chromaset {

class HiveQuery {
  public:
    HiveQuery(HiveDatabase& db, HiveStatement which) : statement_(db.statement(which)) {}
    explicit HiveQuery(sqlite3_stmt* statement) : statement_(statement) {}
    ~HiveQuery() {
        if (statement_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    HiveQuery(const HiveQuery&) = delete;
    HiveQuery& operator=(const HiveQuery&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }

    // The bound texts and bytes must live until the query ends.
    void bind(int index, int64_t number) { sqlite3_bind_int64(statement_, index, number); }
    void bindText(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.empty() ? "" : text.data(),
                          static_cast<int>(text.size()), SQLITE_STATIC);
    }
    // A blob of length 0 stays a blob (not NULL), so an empty value keeps its size 0.
    void bindBlob(int index, std::string_view bytes) {
        sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : bytes.data(),
                          static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
    int step() { return sqlite3_step(statement_); }

    int64_t number(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string bytes(int column) const {
        const void* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        if (!data || size <= 0) return {};
        return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }

  private:
    sqlite3_stmt* statement_;
};

}  // namespace chromaset
