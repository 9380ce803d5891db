// SPDX-License-Identifier: MIT
// Hive files whose key rows were altered from outside: keys that form a cycle or name a
// missing parent. Nothing crashes or hangs; the file is reported as damaged in one line and
// reads give "-1".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"
#include "tool_runner.h"

namespace chromaset {
namespace {

using namespace std::string_literals;

void alter(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST(DamagedHive, IsReportedOnceAndReadsGiveMinusOne) {
    const char* damages[] = {
        "UPDATE keys SET parent = 0 WHERE id = 0",  // the root its own parent
        "UPDATE keys SET parent = (SELECT id FROM keys WHERE name = 'B') WHERE name = 'A'",
        "UPDATE keys SET parent = 4242 WHERE name = 'B'",   // a missing parent
        "UPDATE keys SET parent = id WHERE name = 'Deep'",  // a key its own parent
        "DELETE FROM keys WHERE id = 0",                    // no root
        // A chain of 513 levels below the root.
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 513) "
        "INSERT INTO keys(id, parent, name, folded) SELECT 1000 + i, CASE i WHEN 1 THEN 0 "
        "ELSE 999 + i END, 'k' || i, 'k' || i FROM n",
    };
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        test::TempFolder folder;
        const std::string user = folder / "hkcu.sqlite", machine = folder / "hklm.sqlite";
        test::storeValue(user, "A\\B\\Deep", "v", REG_SZ, "x\0"s);
        test::storeValue(user, "Software", "w", REG_SZ, "y\0"s);
        alter(user, damage);
        const std::string line = "chromaset-reg: ERROR: the registry file " + user +
                                 " cannot be read: it is damaged (its keys form a cycle, name "
                                 "a missing parent key or lie deeper than 512 levels)\n";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"query", "HKCU", "/s"},
              std::vector<std::string>{"query", "HKCU\\Software", "/v", "w"},
              std::vector<std::string>{"export", "HKCU", folder / "out.reg"},
              std::vector<std::string>{"add", "HKCU\\Software", "/v", "n", "/d", "1", "/f"},
              std::vector<std::string>{"delete", "HKCU\\A", "/f"}}) {
            const auto result = test::runTool(user, machine, args);
            EXPECT_EQ(result.exitCode, 1) << args[0];  // not a crash (-1)
            EXPECT_EQ(result.err, line) << args[0];
            EXPECT_EQ(result.out, "");
        }
        auto hive = openSqliteHive(user);
        EXPECT_EQ(readRegValue("Software", *hive, "w"), "-1");
        EXPECT_EQ(readRegValue("A\\B\\Deep", *hive, "v"), "-1");
    }
}

}  // namespace
}  // namespace chromaset
