// SPDX-License-Identifier: MIT
// Interactive mode's destination and package: the folder loop with its messages and cancel,
// the package lookup by exact name, and the registration of a new package's lists, against
// real registry files and the real configuration library (or a scripted one where a count
// must be one no file gives).
#include "core/startup/destination_selection.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "platform/registry/sqlite_hive.h"
#include "scripted_picker.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// The configuration library at `path`, its functions looked up by name.
ConfigurationFunctions loadLibrary(const char* path) {
    // The handle is not kept or closed, so the library stays loaded and the returned pointers stay
    // good for the rest of the process.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(dlerror());
    ConfigurationFunctions functions;
    functions.loadDllData =
        reinterpret_cast<decltype(functions.loadDllData)>(dlsym(handle, "loadDllData"));
    functions.getValue = reinterpret_cast<decltype(functions.getValue)>(dlsym(handle, "getValue"));
    functions.getListCount =
        reinterpret_cast<decltype(functions.getListCount)>(dlsym(handle, "getListCount"));
    functions.getListItem =
        reinterpret_cast<decltype(functions.getListItem)>(dlsym(handle, "getListItem"));
    functions.releaseDllData =
        reinterpret_cast<decltype(functions.releaseDllData)>(dlsym(handle, "releaseDllData"));
    return functions;
}

// A hive over another, for watching a registration from outside: each value written through
// it is first shown to `beforeWrite`, which may refuse it with a status; everything else
// passes through.
class WatchedHive : public RegistryHive {
  public:
    using WriteHook = std::function<int32_t(std::string_view key, std::string_view name)>;

    // Holds only a reference, so the wrapped hive must outlive this one. The root name is taken
    // over, so both report the same one.
    explicit WatchedHive(RegistryHive& inner) : inner_(inner) { setRootName(inner.rootName()); }

    // An empty hook lets every write through. A set one must return kRegSuccess to allow the
    // write; any other status becomes the result of setValue. The key it sees is the path as given
    // to createKey or openKey.
    WriteHook beforeWrite;

    int32_t createKey(std::string_view path, uint32_t access,
                      std::unique_ptr<RegistryKey>& key) override {
        // `key` goes to wrap by reference, so wrap sees what createKey stored in it, in whichever
        // order the arguments are evaluated.
        return wrap(path, inner_.createKey(path, access, key), key);
    }
    int32_t openKey(std::string_view path, uint32_t access,
                    std::unique_ptr<RegistryKey>& key) override {
        return wrap(path, inner_.openKey(path, access, key), key);
    }
    int32_t deleteKeyTree(std::string_view path) override { return inner_.deleteKeyTree(path); }
    void flush() override { inner_.flush(); }
    // Transactions belong to the wrapped hive, so a rollback there also undoes the writes that
    // came through this one's keys.
    int32_t beginTransaction() override { return inner_.beginTransaction(); }
    int32_t commitTransaction() override { return inner_.commitTransaction(); }
    void rollbackTransaction() override { inner_.rollbackTransaction(); }

  private:
    // Remembers its path because setValue is given only the value's name, and the hook needs both.
    // It refers back to the hive and must not outlive it.
    class Key : public RegistryKey {
      public:
        Key(WatchedHive& hive, std::string path, std::unique_ptr<RegistryKey> inner)
            : hive_(hive), path_(std::move(path)), inner_(std::move(inner)) {}
        int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
            return inner_->queryValueInfo(name, type, size);
        }
        int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override {
            return inner_->queryValue(name, type, data);
        }
        int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override {
            // The hook is looked up at each write, so setting or clearing it also takes effect for
            // keys already open. A refused write never reaches the inner key.
            if (hive_.beforeWrite) {
                if (const int32_t refused = hive_.beforeWrite(path_, name)) return refused;
            }
            return inner_->setValue(name, type, data);
        }
        int32_t deleteValue(std::string_view name) override { return inner_->deleteValue(name); }
        int32_t enumSubKey(uint32_t index, std::string& name) override {
            return inner_->enumSubKey(index, name);
        }
        int32_t enumValue(uint32_t index, std::string& name, uint32_t& type,
                          std::string& data) override {
            return inner_->enumValue(index, name, type, data);
        }

      private:
        WatchedHive& hive_;
        std::string path_;
        std::unique_ptr<RegistryKey> inner_;
    };

    int32_t wrap(std::string_view path, int32_t status, std::unique_ptr<RegistryKey>& key) {
        // A failed open leaves no key to wrap, and the status goes back unchanged. The path is
        // copied because the key can outlive the caller's view.
        if (key) key = std::make_unique<Key>(*this, std::string(path), std::move(key));
        return status;
    }

    RegistryHive& inner_;
};

// A repeated name makes a list in file order: two ICC folders, one TRC folder and three XML files,
// hence NUM 2, 1 and 3. The "\r\n" line ends must not reach the values.
const char kConfiguration[] =
    "# written by the target application\r\n"
    "INSTALL_PACKAGEID=PHOTO-2026\r\n"
    "INSTALL_ICC_FOLDERNAME=Glossy\r\n"
    "INSTALL_ICC_FOLDERNAME=Matte\r\n"
    "INSTALL_TRC_FOLDERNAME=Glossy-TRC\r\n"
    "INSTALL_XML_FILENAME=photo.xml\r\n"
    "INSTALL_XML_FILENAME=fineart.xml\r\n"
    "INSTALL_XML_FILENAME=proof.xml\r\n";

class DestinationTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        makeSource();
        runState->source.root = path("source/");
        runState->source.iccDir = path("source/ICCProfile/");
        runState->package.id = "HOST-ID";
        runState->language.texts.pickerText0 = "Choose the folder";
        runState->language.texts.pickerText1 = "Cancel";
        runState->language.texts.pickerText2 = "OK";
        runState->language.texts.missingFolderMessage = "The folder does not exist.";
        runState->language.texts.invalidFolderMessage = " is not a folder of the application.";
        ui.onMessage = [this](const RecordingUi::Message& message) {
            log.push_back("message " + message.title + ": " + message.text);
        };
        writeRegValue(layout::kMachineVersionKey, *localMachine, layout::kProgramFilesValue,
                      path("programs"));
        writeFile("programs/readme", "");
    }

    // A target application folder; returns its path with a trailing separator.
    std::string makeTarget(const std::string& relative,
                           const std::string& configuration = kConfiguration) {
        // The configuration is plain text under the .dll's name, read by the configuration
        // library. A folder with only the OutputDrivers file is turned down, as the "half" folder
        // shows. Calling this again for the same folder replaces its configuration.
        writeFile(relative + "/Program/Pigmenta.dll", configuration);
        writeFile(relative + "/OutputDrivers/model.qel", "model\tM\n");
        return path(relative) + "/";
    }

    // Runs the branch; true when it ended the run.
    bool run(const char* library = QUORVEL_LIBRARY) {
        const StepEnd end = chooseDestination(
            runState->destinationRun(), picker,
            [library](std::string&) { return std::optional(loadLibrary(library)); });
        return end == StepEnd::RunEnded;
    }

    // NUM and the entries of a list key of `packageId`.
    std::vector<std::string> list(const std::string& packageId, std::string_view name) {
        // readRegValue gives "-1" for a value that is not there, so a list never registered comes
        // back as just {"-1"} and one with no entries as {"0"}. Entries 5 and up are not looked
        // at.
        const std::string key = layout::listKey(packageId, name);
        std::vector<std::string> values{readRegValue(key, *currentUser, "NUM")};
        for (int i = 1; i <= 4; ++i) {
            const std::string entry = readRegValue(key, *currentUser, std::to_string(i));
            if (entry != "-1") values.push_back(entry);
        }
        return values;
    }

    std::vector<std::string> subkeysOfInstallKey() {
        std::vector<std::string> names;
        std::unique_ptr<RegistryKey> key;
        // The status is not checked: without an install key `key` stays null and the result is
        // empty, which is what tests expect when nothing was registered.
        currentUser->openKey(layout::kInstallKey, kKeyReadWriteAccess, key);
        std::string name;
        for (uint32_t i = 0; key && key->enumSubKey(i, name) == kRegSuccess; ++i) {
            names.push_back(name);
        }
        return names;
    }

    // The user's hive becomes a hive file, for tests that look at it from another connection.
    void useCurrentUserHiveFile() {
        // The session moves to the new hive before the assignment destroys the old one; the other
        // way round it would for a moment refer to a hive already gone. Moving the pointer does
        // not move the hive, so the session's reference stays good.
        std::unique_ptr<RegistryHive> file = openSqliteHive(path("hkcu.sqlite"));
        useCurrentUserHive(*file);
        currentUser = std::move(file);
    }

    // The run's registry of the user becomes `hive`, with the settings SetUp made.
    void useCurrentUserHive(RegistryHive& hive) {
        auto watched = std::make_unique<RunState>(Services{
            Registry{hive, *localMachine}, ui, fileSystem, textDecoder, components, machine});
        watched->source.root = runState->source.root;
        watched->source.iccDir = runState->source.iccDir;
        watched->package.id = runState->package.id;
        watched->language.texts = runState->language.texts;
        runState = std::move(watched);
    }

    // Declared before the picker, which is built on it.
    std::vector<std::string> log;
    ScriptedPicker picker{log};
};

// The configuration library's getListCount, with a hook that runs at its first call.
ConfigurationFunctions hookedLibrary;
// ConfigurationFunctions holds plain function pointers, which cannot capture anything, so the hook
// and the real functions are kept at namespace scope.
std::function<void()> atFirstListCount;
int16_t listCountAfterHook(const char* listKey) {
    // The exchange empties the hook before running it, so it runs once and later counts go
    // straight to the real library.
    if (atFirstListCount) std::exchange(atFirstListCount, nullptr)();
    return hookedLibrary.getListCount(listKey);
}

using Lines = std::vector<std::string>;

TEST_F(DestinationTest, ProposesUserPathAndRegistersANewPackage) {
    const std::string target = makeTarget("app");
    writeRegValue(runState->package.key(), *currentUser, "UserPath", path("app"));
    picker.answers.push_back({path("app")});
    EXPECT_FALSE(run());

    EXPECT_EQ(log, (Lines{"Text1=Cancel", "Text2=OK", "Text0=Choose the folder",
                          "Path=" + path("app"), "Show", "Text1=Cancel", "Text2=OK",
                          "Text0=Choose the folder", "Path=" + target}));
    EXPECT_EQ(ui.calls, (Lines{"main hidden", "main shown"}));
    EXPECT_EQ(runState->destination.root, target);
    EXPECT_EQ(runState->package.id, "PHOTO-2026");
    EXPECT_EQ(list("PHOTO-2026", layout::kIccListName), (Lines{"2", "Glossy", "Matte"}));
    EXPECT_EQ(list("PHOTO-2026", layout::kTrcListName), (Lines{"1", "Glossy-TRC"}));
    EXPECT_EQ(list("PHOTO-2026", layout::kXmlListName),
              (Lines{"3", "photo.xml", "fineart.xml", "proof.xml"}));
    // A new package is registered, not made the host's package.
    EXPECT_EQ(installValue("PackageID"), "-1");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DestinationTest, WithoutUserPathTheProgramFilesFolderIsProposed) {
    const std::string target = makeTarget("app");
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[3], "Path=" + path("programs") + "/");
    EXPECT_EQ(runState->destination.root, target);
}

TEST_F(DestinationTest, InvalidFolderIsShownWithTheMessageAndProposedAgain) {
    writeFile("half/OutputDrivers/model.qel", "model\tM\n");  // no configuration file
    const std::string target = makeTarget("app");
    picker.answers.push_back({path("half")});
    picker.answers.push_back({path("half/")});
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    const std::string half = path("half") + "/";
    const std::string message =
        "message Chromaset: " + half + " is not a folder of the application.";
    EXPECT_EQ(log, (Lines{"Text1=Cancel",
                          "Text2=OK",
                          "Text0=Choose the folder",
                          "Path=" + path("programs") + "/",
                          "Show",
                          "Text1=Cancel",
                          "Text2=OK",
                          "Text0=Choose the folder",
                          "Path=" + half,
                          message,
                          "Path=" + half,
                          "Show",
                          "Text1=Cancel",
                          "Text2=OK",
                          "Text0=Choose the folder",
                          "Path=" + half,
                          message,
                          "Path=" + half,
                          "Show",
                          "Text1=Cancel",
                          "Text2=OK",
                          "Text0=Choose the folder",
                          "Path=" + target}));
    EXPECT_EQ(runState->destination.root, target);
}

TEST_F(DestinationTest, CancelCopiesColourSpacesOnlyIntoAnInstallationAndEndsWithTwo) {
    struct Case {
        const char* name;
        bool installation;
        bool copied;
    };
    for (const Case c : {Case{"an installation", true, true}, Case{"any folder", false, false}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("cancel-") + (c.installation ? "app" : "plain");
        if (c.installation) {
            makeTarget(folder);
        } else {
            writeFile(folder + "/notes.txt", "mine");
        }
        log.clear();
        picker.answers.push_back({path(folder), true});
        EXPECT_TRUE(run());
        EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
        EXPECT_EQ(runState->destination.root, path(folder) + "/");
        EXPECT_EQ(exists(folder + "/ICCProFile/RGB/srgb.icc"), c.copied);
        EXPECT_EQ(exists(folder + "/ICCProFile"), c.copied);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(log.back(), "Show");
    }
}

// Unlike a folder that exists but is invalid, a missing one is not proposed again: one message,
// and the run ends with the same return value as a cancel.
TEST_F(DestinationTest, ChosenFolderThatDoesNotExistEndsThroughTheFailureExit) {
    picker.answers.push_back({path("gone")});
    EXPECT_TRUE(run());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The folder does not exist.");
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
}

// Finding the package's key is enough to keep it as it is. The ICC list stays at its one earlier
// entry and the XML list is not added, although the configuration names three files. Only here
// does PackageID become the package; a newly registered one leaves it unset.
TEST_F(DestinationTest, RegisteredPackageKeepsItsListsAndBecomesTheHostsPackage) {
    const std::string target = makeTarget("app");
    const std::string iccKey = layout::listKey("PHOTO-2026", layout::kIccListName);
    writeRegValue(iccKey, *currentUser, "NUM", "1");
    writeRegValue(iccKey, *currentUser, "1", "Earlier");
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    EXPECT_EQ(installValue("PackageID"), "PHOTO-2026");
    EXPECT_EQ(list("PHOTO-2026", layout::kIccListName), (Lines{"1", "Earlier"}));
    EXPECT_EQ(list("PHOTO-2026", layout::kXmlListName), (Lines{"-1"}));
}

// The lookup is exact, so "PHOTO-2026" does not match "photo-2026" and the package is registered
// as new. The old list is written over: NUM goes from 1 to 2 and "Earlier" becomes "Glossy".
TEST_F(DestinationTest, IdentifierDifferingInCaseIsNotFoundAndRewritesThatKey) {
    const std::string target = makeTarget("app");
    const std::string iccKey = layout::listKey("photo-2026", layout::kIccListName);
    writeRegValue(iccKey, *currentUser, "NUM", "1");
    writeRegValue(iccKey, *currentUser, "1", "Earlier");
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    EXPECT_EQ(installValue("PackageID"), "-1");
    // The store compares key names without regard to case: the same key, rewritten.
    EXPECT_EQ(subkeysOfInstallKey(), (Lines{"photo-2026"}));
    EXPECT_EQ(list("photo-2026", layout::kIccListName), (Lines{"2", "Glossy", "Matte"}));
    EXPECT_EQ(list("photo-2026", layout::kXmlListName),
              (Lines{"3", "photo.xml", "fineart.xml", "proof.xml"}));
}

// A registration is one transaction: another connection to the hive, looking at every
// write, sees no part of the package until all of it is there.
TEST_F(DestinationTest, RegistrationIsSeenWholeOrNotAtAll) {
    const std::string target = makeTarget("app");
    // The order matters: the hive file must be in use before a second connection opens it and
    // before the watching hive wraps *currentUser, and the session is rebuilt last, over the
    // watching hive.
    useCurrentUserHiveFile();
    std::unique_ptr<RegistryHive> other = openSqliteHive(path("hkcu.sqlite"));
    WatchedHive watched(*currentUser);
    useCurrentUserHive(watched);
    int writes = 0;
    // Runs before each write, so by the ninth call eight values are already written inside the
    // open transaction, and the other connection must still not find the package's key.
    watched.beforeWrite = [&](std::string_view key, std::string_view name) {
        ++writes;
        std::unique_ptr<RegistryKey> seen;
        EXPECT_EQ(other->openKey("Software\\Corvane\\Install\\PHOTO-2026", KEY_QUERY_VALUE, seen),
                  kRegNotFound)
            << "at " << key << " " << name;
        return kRegSuccess;
    };
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    // NUM plus entries for each list: 1+2 for ICC, 1+1 for TRC and 1+3 for XML.
    EXPECT_EQ(writes, 9);  // each "NUM" and each entry
    watched.beforeWrite = nullptr;
    // The same reading as list(), but through the second connection, which sees the values only
    // once they are committed.
    const auto otherList = [&](std::string_view name) {
        const std::string key = layout::listKey("PHOTO-2026", name);
        Lines values{readRegValue(key, *other, "NUM")};
        for (int i = 1; i <= 4; ++i) {
            const std::string entry = readRegValue(key, *other, std::to_string(i));
            if (entry != "-1") values.push_back(entry);
        }
        return values;
    };
    EXPECT_EQ(otherList(layout::kIccListName), (Lines{"2", "Glossy", "Matte"}));
    EXPECT_EQ(otherList(layout::kTrcListName), (Lines{"1", "Glossy-TRC"}));
    EXPECT_EQ(otherList(layout::kXmlListName),
              (Lines{"3", "photo.xml", "fineart.xml", "proof.xml"}));
}

// A write that fails part-way undoes the registration: no package key, no half list that a
// later run would take for the package's. The run itself goes on, as after any failed write.
TEST_F(DestinationTest, AWriteThatFailsLeavesNoPartOfThePackage) {
    const std::string target = makeTarget("app");
    WatchedHive watched(*currentUser);
    useCurrentUserHive(watched);
    watched.beforeWrite = [](std::string_view key, std::string_view name) {
        const bool trcEntry = key.find(layout::kTrcListName) != std::string_view::npos;
        return trcEntry && name == "1" ? kRegDiskFull : kRegSuccess;
    };
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    EXPECT_EQ(runState->package.id, "PHOTO-2026");
    EXPECT_EQ(subkeysOfInstallKey(), (Lines{}));
    EXPECT_EQ(list("PHOTO-2026", layout::kIccListName), (Lines{"-1"}));
}

// Two runs registering one package at once: the one that comes second to the registry finds
// the package there and keeps the first one's lists, as if it had looked a moment later.
TEST_F(DestinationTest, APackageRegisteredMeanwhileKeepsTheOtherRunsLists) {
    const std::string target = makeTarget("app");
    useCurrentUserHiveFile();
    std::unique_ptr<RegistryHive> other = openSqliteHive(path("hkcu.sqlite"));
    atFirstListCount = [&] {
        const std::string iccKey = layout::listKey("PHOTO-2026", layout::kIccListName);
        writeRegValue(iccKey, *other, "NUM", "1");
        writeRegValue(iccKey, *other, "1", "Other");
    };
    picker.answers.push_back({target});
    ASSERT_TRUE(openEventLog(path("run.log")));
    const StepEnd end = chooseDestination(runState->destinationRun(), picker, [](std::string&) {
        hookedLibrary = loadLibrary(QUORVEL_LIBRARY);
        ConfigurationFunctions functions = hookedLibrary;
        functions.getListCount = listCountAfterHook;
        return std::optional(functions);
    });
    EXPECT_EQ(end, StepEnd::Continue) << "the run ended";
    openEventLog("");
    EXPECT_EQ(atFirstListCount, nullptr);
    EXPECT_EQ(list("PHOTO-2026", layout::kIccListName), (Lines{"1", "Other"}));
    EXPECT_EQ(list("PHOTO-2026", layout::kXmlListName), (Lines{"-1"}));
    EXPECT_EQ(installValue("PackageID"), "PHOTO-2026");
    EXPECT_NE(readFile("run.log").find("registered meanwhile by another run"), std::string::npos)
        << readFile("run.log");
}

// A list the configuration does not name is still registered, with NUM 0, which tells it apart
// from a list that was never written. Bare "\n" line ends are read just as "\r\n" ones are.
TEST_F(DestinationTest, ListMissingFromTheConfigurationWritesNumZero) {
    const std::string target =
        makeTarget("app", "INSTALL_PACKAGEID=MINIMAL\nINSTALL_ICC_FOLDERNAME=Only\n");
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    EXPECT_EQ(list("MINIMAL", layout::kIccListName), (Lines{"1", "Only"}));
    EXPECT_EQ(list("MINIMAL", layout::kTrcListName), (Lines{"0"}));
    EXPECT_EQ(list("MINIMAL", layout::kXmlListName), (Lines{"0"}));
}

TEST_F(DestinationTest, NegativeCountIsWrittenWithItsSignAndNoEntries) {
    const std::string target = makeTarget("app");
    // The scripted library's own controls, in the same loaded copy the run will use.
    void* script = dlopen(SCRIPTED_CONFIGURATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(script, nullptr) << dlerror();
    reinterpret_cast<void (*)()>(dlsym(script, "scriptReset"))();
    auto* answer = reinterpret_cast<void (*)(const char*, const char*, int32_t, const char*,
                                             int32_t, int16_t)>(dlsym(script, "scriptAnswer"));
    ASSERT_NE(answer, nullptr);
    answer("value", "INSTALL_PACKAGEID", 0, "NEG", 3, 3);
    // The -1 means there are no bytes to write; the last argument is the count. The real library
    // counts lines in a file, so only the scripted one can give a negative number.
    answer("count", "INSTALL_ICC_FOLDERNAME", 0, "", -1, -2);
    answer("count", "INSTALL_TRC_FOLDERNAME", 0, "", -1, 0);
    answer("count", "INSTALL_XML_FILENAME", 0, "", -1, -32768);
    picker.answers.push_back({target});
    EXPECT_FALSE(run(SCRIPTED_CONFIGURATION_LIBRARY));
    // A result of one element means that NUM was written and no entry followed it.
    EXPECT_EQ(list("NEG", layout::kIccListName), (Lines{"-2"}));
    EXPECT_EQ(list("NEG", layout::kTrcListName), (Lines{"0"}));
    EXPECT_EQ(list("NEG", layout::kXmlListName), (Lines{"-32768"}));
}

TEST_F(DestinationTest, JapaneseInterfaceGivesThePickerItsFontAtNinePoints) {
    const std::string target = makeTarget("app");
    runState->language.name = "japanese";
    runState->language.uiFontName = "Noto Sans CJK JP ";
    picker.answers.push_back({target});
    EXPECT_FALSE(run());
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[3], "SetFont=Noto Sans CJK JP  9.000000");
    EXPECT_EQ(log[4], "Path=" + path("programs") + "/");
}

// No identifier line, an empty identifier and a line without "=" all count as naming no package.
// The message gives the configuration file's full path, the run ends with return value 2, and no
// key is made under the install key.
TEST_F(DestinationTest, ConfigurationNamingNoPackageFailsAndRegistersNothing) {
    for (const char* configuration :
         {"INSTALL_ICC_FOLDERNAME=Glossy\n", "INSTALL_PACKAGEID=\n", "no equals sign\n"}) {
        SCOPED_TRACE(configuration);
        const std::string target = makeTarget("app", configuration);
        // Messages add up over the loop, so they are emptied for the count of one below to hold in
        // each round.
        ui.messages.clear();
        picker.answers.push_back({target});
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(run());
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, target +
                                           "Program/Pigmenta.dll names no package "
                                           "(INSTALL_PACKAGEID).");
        EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
        EXPECT_EQ(subkeysOfInstallKey(), (Lines{}));
    }
}

TEST_F(DestinationTest, LibraryThatCannotBeLoadedFailsAfterTheFolderIsChosen) {
    const std::string target = makeTarget("app");
    picker.answers.push_back({target});
    EXPECT_THROW(run("/nonexistent/libquorvel.so"), std::runtime_error);
    EXPECT_EQ(runState->destination.root, target);
}

}  // namespace
}  // namespace chromaset::test
