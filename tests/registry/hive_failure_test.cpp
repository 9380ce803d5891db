// SPDX-License-Identifier: MIT
// Hive files that cannot be written or read, and several processes on one hive.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"
#include "support/temp_folder.h"

namespace chromaset {
namespace {

// Brings a hive file into trouble (modes that forbid writing, a log another user cannot read,
// bytes that are no hive, a killed writer, two writers at once) and checks what the registry
// functions then give back. Where a test needs another user, a kill or a race, it forks. A gtest
// failure inside a child would not reach the parent, so the child answers through its exit status
// and the parent judges that. Hives are opened after the fork, in the process that uses them,
// because an SQLite connection must not be carried across one.
constexpr std::string_view kKey = "Software\\Corvane\\Install";

// Counts newlines, so text after the last one is not a line: "a\nb" gives 1.
int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Runs `body` in a child process as a user that cannot write the file (as root, the user
// "nobody"); gives the child's exit code.
template <typename Body>
int runUnprivileged(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once setuid has given up root, setgid would be refused. Without
        // root the ids stay as they are, since the file modes already bind an ordinary user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        // _exit keeps the child from running the destructors and exit handlers it inherited from
        // the parent. The body's own locals, such as its hive, are already destroyed when it
        // returns.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Codes 100 and 101 mean that the user could not be changed and that the child did not exit
    // normally, so a body has to keep its own codes below them.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// The parameter tells whether the hive's folder is writable. SQLite puts its companion files
// beside the database, so the folder's mode matters as well as the file's.
class ReadOnlyHive : public ::testing::TestWithParam<bool> {};

TEST_P(ReadOnlyHive, StillReadsAndWritesFailSilently) {
    const bool folderWritable = GetParam();
    test::TempFolder folder;
    const std::string file = folder / "hkcu.sqlite";
    {
        // The scope closes the hive, so that the bytes taken below are what it leaves on disk
        // after its last write.
        auto hive = openSqliteHive(file);
        writeRegValue(kKey, *hive, "SelectedLanguage", "English");
        writeRegValue("Software\\Other", *hive, "x", "1");
    }
    const std::string before = test::readFile(file);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // 0777 rather than 0755, because the child may run as a user who does not own the folder.
    ASSERT_EQ(chmod(folder.path().c_str(), folderWritable ? 0777 : 0555), 0);
    const int result = runUnprivileged([&] {
        auto hive = openSqliteHive(file);
        // The codes 1 to 6 tell which step failed. The lower-case name checks that lookup ignores
        // case in a read-only hive too.
        if (readRegValue(kKey, *hive, "selectedlanguage") != "English") return 1;
        writeRegValue(kKey, *hive, "SelectedLanguage", "German");
        writeRegValue("Software\\New", *hive, "x", "1");
        deleteRegValue("Software\\Other", *hive, "x");
        // The three calls above give no status here, so reading the old values back shows that
        // they changed nothing.
        if (readRegValue(kKey, *hive, "SelectedLanguage") != "English") return 2;
        if (readRegValue("Software\\Other", *hive, "x") != "1") return 3;
        std::unique_ptr<RegistryKey> key;
        if (hive->createKey("Software\\New", kKeyReadWriteAccess, key) != kRegAccessDenied)
            return 4;
        // Opening an existing key for writing still succeeds; the refusal comes with the first
        // setValue. Creating a missing key is refused at once.
        if (hive->openKey(kKey, kKeyReadWriteAccess, key) != kRegSuccess) return 5;
        if (key->setValue("v", REG_SZ, "x") != kRegAccessDenied) return 6;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::readFile(file), before);
}

INSTANTIATE_TEST_SUITE_P(FolderWritableOrNot, ReadOnlyHive, ::testing::Bool());

// A hive whose log is kept between processes (as the registry tool keeps it), of which only
// the file was made readable to others: its log, which holds the last writes, is not. The
// reader must not take the older state in the file alone for the hive.
TEST(UnreadableLog, IsReportedAndTheFileAloneIsNotRead) {
    // Without root the child would keep the owner's id, and the owner can read a log of mode 0600.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
    test::TempFolder folder;
    const std::string file = folder / "hkcu.sqlite";
    {
        auto hive = openSqliteHive(file);
        writeRegValue(kKey, *hive, "SelectedLanguage", "English");
    }
    sqlite3* db = nullptr;  // "English" into the file itself
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The checkpoint copies the log into the file and empties it. From here the file alone gives a
    // readable but outdated "English", the answer the reader must not return.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        SqliteHive hive(file);
        // Keeps "German" in the log when the hive closes; otherwise it could be copied into the
        // file and there would be nothing left to miss.
        hive.keepLogBetweenProcesses();
        writeRegValue(kKey, hive, "SelectedLanguage", "German");
    }
    struct stat log {};
    ASSERT_EQ(stat((file + "-wal").c_str(), &log), 0);
    // An empty log would make the rest of the test prove nothing.
    ASSERT_GT(log.st_size, 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(chmod((file + "-wal").c_str(), 0600), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    const int result = runUnprivileged([&] {
        testing::internal::CaptureStderr();
        // The hive is closed inside the lambda, before the captured text is fetched, so a line
        // written on closing would be counted too.
        const std::string value = [&] {
            auto hive = openSqliteHive(file);
            return readRegValue(kKey, *hive, "SelectedLanguage");
        }();
        const std::string messages = testing::internal::GetCapturedStderr();
        if (value != "-1") return 1;
        if (countLines(messages) != 1 || messages.find(file + "-wal") == std::string::npos)
            return 2;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

TEST(CorruptHive, FailsWithOneLineAndLosesNothing) {
    test::TempFolder folder;
    const std::string file = folder / "hkcu.sqlite";
    std::string garbage;
    // 200 times 21 characters make 4200 bytes that do not begin with SQLite's header string. An
    // empty file would not do, as SQLite takes one for a new database.
    for (int i = 0; i < 200; ++i) garbage += "this is no database; ";
    test::writeFile(file, garbage);

    testing::internal::CaptureStderr();
    {
        auto hive = openSqliteHive(file);
        // The read comes first on purpose: the first failure decides whether the one line says
        // "read" or "written".
        EXPECT_EQ(readRegValue(kKey, *hive, "v"), "-1");
        writeRegValue(kKey, *hive, "v", "1");
        createRegKey("Software\\X", *hive);
        deleteRegValue(kKey, *hive, "v");
        EXPECT_EQ(readRegValue(kKey, *hive, "v"), "-1");
        std::unique_ptr<RegistryKey> key;
        // A damaged file has its own status, so a caller can tell it from a key that is missing.
        EXPECT_EQ(hive->openKey(kKey, kKeyReadWriteAccess, key), kRegBadDatabase);
        EXPECT_EQ(hive->createKey(kKey, kKeyReadWriteAccess, key), kRegBadDatabase);
    }
    // A second hive object on the same file in this process says nothing more.
    auto again = openSqliteHive(file);
    EXPECT_EQ(readRegValue(kKey, *again, "v"), "-1");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(messages), 1) << messages;
    EXPECT_EQ(messages,
              "Chromaset: the registry file " + file + " cannot be read: file is not a database\n");
    EXPECT_EQ(test::readFile(file), garbage);
}

TEST(ForeignDatabase, IsNotTakenForAHive) {
    test::TempFolder folder;
    const std::string file = folder / "other.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // A sound SQLite database with a table named as the hive's own but with other columns, so
    // neither SQLite's header check nor the table's name is enough to tell them apart.
    sqlite3_exec(db, "CREATE TABLE keys(x); INSERT INTO keys VALUES(1);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    const std::string before = test::readFile(file);

    testing::internal::CaptureStderr();
    auto hive = openSqliteHive(file);
    writeRegValue(kKey, *hive, "v", "1");
    EXPECT_EQ(readRegValue(kKey, *hive, "v"), "-1");
    const std::string messages = testing::internal::GetCapturedStderr();
    // The write came first: the one line says that writing failed.
    EXPECT_EQ(messages, "Chromaset: the registry file " + file +
                            " cannot be written: it is not a Chromaset registry file\n");
    EXPECT_EQ(test::readFile(file), before);
}

TEST(Durability, AWriteSurvivesTheWriterBeingKilled) {
    test::TempFolder folder;
    const std::string file = folder / "hkcu.sqlite";
    const pid_t child = fork();
    if (child == 0) {
        auto hive = openSqliteHive(file);
        for (int i = 0; i < 50; ++i) writeRegValue(kKey, *hive, std::to_string(i), "v");
        writeRegValue(kKey, *hive, "resultValue", "2");
        raise(SIGKILL);  // no destructor, no flush
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Had the child reached its _exit(1), it would not count as signalled and the test would stop
    // here.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto hive = openSqliteHive(file);
    EXPECT_EQ(readRegValue(kKey, *hive, "resultValue"), "2");
    // The last value of the loop, to show that earlier writes survived along with the final one.
    EXPECT_EQ(readRegValue(kKey, *hive, "49"), "v");
}

TEST(SharedHive, TwoProcessesWritingAtOnceLoseNothing) {
    test::TempFolder folder;
    // Neither the folder nor the file exists yet: both processes race to make them.
    const std::string file = folder / "new/hkcu.sqlite";
    constexpr int kCount = 1000;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            auto hive = openSqliteHive(file);
            // The names run from "p0-0" to "p1-999" and do not overlap, so a lost write shows as a
            // missing value and cannot be hidden by the other process.
            for (int i = 0; i < kCount; ++i)
                writeRegValue(kKey, *hive, "p" + std::to_string(p) + "-" + std::to_string(i),
                              std::to_string(i));
            // Leaves without destroying the hive, so the writes must have been stored by the time
            // they returned.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto hive = openSqliteHive(file);
    // Counting gives one failure with the number found out of 2000, not one for each lost value.
    int found = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kCount; ++i)
            found += readRegValue(kKey, *hive, "p" + std::to_string(p) + "-" + std::to_string(i)) ==
                     std::to_string(i);
    EXPECT_EQ(found, 2 * kCount);
}

}  // namespace
}  // namespace chromaset
