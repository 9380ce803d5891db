// SPDX-License-Identifier: MIT
// A power cut after a hive write has returned and its process has ended: a file layer under
// SQLite that keeps, for each file, what it held at its last sync, and a "cut" that puts every
// file back to that. What the store syncs is what survives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

constexpr std::string_view kKey = "Software\\Corvane\\Install";

// The file layer: the real one underneath, plus each file's content at its last sync (or at
// its first opening, for a file that was there before).
struct SyncedContent {
    std::map<std::string, std::string> files;
};
SyncedContent synced;
sqlite3_vfs* real = nullptr;
// While set, every sync fails as a disk that reports an I/O error does.
bool failSyncs = false;

std::string contentOf(const std::string& path) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return content;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return content;
}

struct TrackedFile {
    sqlite3_file base;
    std::string* path;
    sqlite3_file* inner;  // the real file, allocated after this struct
};

sqlite3_file* inner(sqlite3_file* file) {
    return reinterpret_cast<TrackedFile*>(file)->inner;
}

int trackedClose(sqlite3_file* file) {
    const int rc = inner(file)->pMethods->xClose(inner(file));
    delete reinterpret_cast<TrackedFile*>(file)->path;
    return rc;
}
int trackedRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), out, amount, offset);
}
int trackedWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
}
int trackedTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int trackedSync(sqlite3_file* f, int flags) {
    if (failSyncs) return SQLITE_IOERR_FSYNC;
    const int rc = inner(f)->pMethods->xSync(inner(f), flags);
    const std::string* path = reinterpret_cast<TrackedFile*>(f)->path;
    if (rc == SQLITE_OK && path) synced.files[*path] = contentOf(*path);
    return rc;
}
int trackedFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int trackedLock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int trackedUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int trackedCheckReserved(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int trackedControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int trackedSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int trackedCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int trackedShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
}
int trackedShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void trackedShmBarrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int trackedShmUnmap(sqlite3_file* f, int deleteFlag) {
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}

// Version 2: no memory-mapped reads, so every read and write passes through here.
const sqlite3_io_methods kTrackedMethods = {
    2,
    trackedClose,
    trackedRead,
    trackedWrite,
    trackedTruncate,
    trackedSync,
    trackedFileSize,
    trackedLock,
    trackedUnlock,
    trackedCheckReserved,
    trackedControl,
    trackedSectorSize,
    trackedCharacteristics,
    trackedShmMap,
    trackedShmLock,
    trackedShmBarrier,
    trackedShmUnmap,
    nullptr,
    nullptr,
};

int trackedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* tracked = reinterpret_cast<TrackedFile*>(file);
    tracked->inner = reinterpret_cast<sqlite3_file*>(tracked + 1);
    tracked->path = nullptr;
    file->pMethods = nullptr;
    const int rc = real->xOpen(real, name, tracked->inner, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    file->pMethods = &kTrackedMethods;
    if (!name) return rc;  // a temporary file, which no cut concerns
    tracked->path = new std::string(name);
    // A file that was there before counts as synced as it is; one made now as empty.
    synced.files.try_emplace(*tracked->path, contentOf(*tracked->path));
    return rc;
}

int trackedDelete(sqlite3_vfs*, const char* name, int syncDir) {
    synced.files.erase(name);
    return real->xDelete(real, name, syncDir);
}

sqlite3_vfs tracking{};

// Puts every file back to what it held at its last sync.
void cutPower() {
    for (const auto& [path, content] : synced.files) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t written = ::write(fd, content.data(), content.size());
        (void)written;
        ::close(fd);
    }
}

class PowerCut : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        real = sqlite3_vfs_find(nullptr);
        tracking = *real;
        tracking.zName = "chromaset-power-cut";
        tracking.szOsFile = static_cast<int>(sizeof(TrackedFile)) + real->szOsFile;
        tracking.xOpen = trackedOpen;
        tracking.xDelete = trackedDelete;
        sqlite3_vfs_register(&tracking, 1);
    }
    static void TearDownTestSuite() { sqlite3_vfs_register(real, 1); }
    void SetUp() override {
        synced.files.clear();
        failSyncs = false;
    }

    test::TempFolder folder;
    std::string file = folder / "hkcu.sqlite";
};

// The tool's way (the log kept between processes, one sync of it at the end) and the
// program's (the log copied into the file at the end): each write that has returned, in a
// process that has ended, is there after the cut; so are the earlier ones. Large values
// fill the kept log past its bound within a few writes, so that it is copied into the file
// and emptied between cuts as well.
TEST_F(PowerCut, AWriteThatReturnedInAnEndedProcessSurvives) {
    const struct {
        bool keepLog;
        std::string value;
        std::string suffix;  // each case its own hive
    } cases[] = {{true, "value", ""}, {false, "value", "2"}, {true, std::string(40000, 'x'), "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.keepLog ? "log kept, " : "log copied into the file, ") +
                     std::to_string(c.value.size()) + " characters");
        for (int round = 1; round <= 5; ++round) {
            {
                SqliteHive hive(file + c.suffix);
                if (c.keepLog) hive.keepLogBetweenProcesses();
                writeRegValue(kKey, hive, "v" + std::to_string(round), c.value);
            }
            cutPower();
            SqliteHive hive(file + c.suffix);
            // A reader of the tool's way leaves the log as it found it.
            if (c.keepLog) hive.keepLogBetweenProcesses();
            for (int i = 1; i <= round; ++i)
                EXPECT_EQ(readRegValue(kKey, hive, "v" + std::to_string(i)), c.value)
                    << "round " << round;
        }
    }
}

// The check that the cut bites: a write whose process was killed before its end (no flush,
// so nothing synced it) is gone after the cut, and what the cut leaves is a hive that reads.
TEST_F(PowerCut, AWriteOfAKilledProcessIsLostAndTheHiveStillReads) {
    {
        SqliteHive hive(file);
        hive.keepLogBetweenProcesses();
        writeRegValue(kKey, hive, "kept", "1");
    }
    const pid_t child = fork();
    if (child == 0) {
        SqliteHive hive(file);
        hive.keepLogBetweenProcesses();
        writeRegValue(kKey, hive, "later", "1");
        _exit(0);  // no destructors: the hive is never flushed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        SqliteHive hive(file);
        hive.keepLogBetweenProcesses();  // a reader that copied the log in would sync it
        ASSERT_EQ(readRegValue(kKey, hive, "later"), "1");  // in the log, before the cut
    }
    cutPower();
    SqliteHive hive(file);
    EXPECT_EQ(readRegValue(kKey, hive, "kept"), "1");
    EXPECT_EQ(readRegValue(kKey, hive, "later"), "-1");
}

// A sync of the log that fails is the caller's to know: the write is not durable (a cut
// takes it away), the sync says so, and the file is named in one line.
TEST_F(PowerCut, AFailedSyncIsReportedAndItsWriteIsNotTakenForDurable) {
    {
        SqliteHive hive(file);
        hive.keepLogBetweenProcesses();
        writeRegValue(kKey, hive, "kept", "1");
        EXPECT_EQ(hive.syncWrites(), kRegSuccess);
    }
    testing::internal::CaptureStderr();
    {
        SqliteHive hive(file);
        hive.keepLogBetweenProcesses();
        writeRegValue(kKey, hive, "later", "1");
        failSyncs = true;
        EXPECT_EQ(hive.syncWrites(), kRegBadDatabase);
    }  // the end's flush fails as well and says nothing more
    failSyncs = false;
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages,
              "Chromaset: the registry file " + file + " cannot be written: disk I/O error\n");
    cutPower();
    SqliteHive hive(file);
    EXPECT_EQ(readRegValue(kKey, hive, "kept"), "1");
    EXPECT_EQ(readRegValue(kKey, hive, "later"), "-1");
}

}  // namespace
}  // namespace chromaset
