// A run that cannot store its result value: the host installer could not learn the outcome,
// so nothing is installed when the first write fails, and a completed installation whose "1"
// cannot be stored ends as a failure. Each case says why.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// A hive that passes everything on but refuses to store the result value `refused` with
// `status`, as a read-only, locked or damaged hive file would.
class RefusingHive : public RegistryHive {
  public:
    RefusingHive(RegistryHive& inner, std::string refused, int32_t status)
        : inner_(inner), refused_(std::move(refused)), status_(status) {}
    int32_t createKey(std::string_view path, uint32_t access,
                      std::unique_ptr<RegistryKey>& key) override {
        const int32_t result = inner_.createKey(path, access, key);
        if (key) key = std::make_unique<Key>(std::move(key), *this);
        return result;
    }
    int32_t openKey(std::string_view path, uint32_t access,
                    std::unique_ptr<RegistryKey>& key) override {
        return inner_.openKey(path, access, key);
    }
    int32_t deleteKeyTree(std::string_view path) override { return inner_.deleteKeyTree(path); }
    void flush() override { inner_.flush(); }

  private:
    class Key : public RegistryKey {
      public:
        Key(std::unique_ptr<RegistryKey> inner, const RefusingHive& hive)
            : inner_(std::move(inner)), hive_(hive) {}
        int32_t queryValueInfo(std::string_view name, uint32_t& type, uint32_t& size) override {
            return inner_->queryValueInfo(name, type, size);
        }
        int32_t queryValue(std::string_view name, uint32_t& type, std::string& data) override {
            return inner_->queryValue(name, type, data);
        }
        int32_t setValue(std::string_view name, uint32_t type, std::string_view data) override {
            if (name == layout::kResultValue && data == hive_.refused_ + '\0') return hive_.status_;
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
        std::unique_ptr<RegistryKey> inner_;
        const RefusingHive& hive_;
    };

    RegistryHive& inner_;
    std::string refused_;
    int32_t status_;
};

struct RefusalCase {
    const char* refused;
    int32_t status;
    const char* reason;   // part of the message
    const char* outcome;  // part of the message
    bool installed;       // the profiles are in place afterwards
    const char* stored;   // the result value the hive holds afterwards
};

class ResultWriteTest : public CoreFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ResultWriteTest, AResultThatCannotBeStoredEndsTheRunAsAFailureAndSaysWhy) {
    const RefusalCase& c = GetParam();
    makeSource("src");
    writeFile("src/ICCProfile/A/a.icc", "a");
    writeFile("src/XML Descriptions/x.xml", "x");
    setInstallValue("isInstLaunchICC", "2");
    setInstallValue("iccinstallerPath", path("src"));
    setInstallValue("PackageID", "PKG");
    session->packageId = "PKG";
    setList("INSTALL_ICC_FOLDERNAME", {"A"});
    setList("INSTALL_XML_FILENAME", {"ALL"});
    setInstallValue("ICCInstallerRetValue", "1");  // an earlier run's success
    std::filesystem::create_directories(path("target"));
    RefusingHive refusing(*currentUser, c.refused, c.status);
    session = std::make_unique<Session>(Registry{refusing, *localMachine}, ui, fileSystem,
                                        textDecoder, components);
    session->currentFolder = path("cwd");
    session->commandLineText = path("target");

    EXPECT_THROW(runStartupSequence(*session), ProgramEnded);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& message = ui.messages[0].text;
    EXPECT_NE(message.find("ICCInstallerRetValue cannot be written"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(message.find(c.outcome), std::string::npos) << message;
    EXPECT_NE(session->resultWritten, "1");  // the exit status says failed
    EXPECT_EQ(exists("target/ICCProFile/A/a.icc"), c.installed);
    EXPECT_EQ(exists("target/XML Descriptions/x.xml"), c.installed);
    EXPECT_EQ(installValue("ICCInstallerRetValue"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ResultWriteTest,
    ::testing::Values(RefusalCase{"2", kRegAccessDenied, "cannot be written, or another process",
                                  "Nothing was installed", false, "1"},
                      RefusalCase{"2", kRegBadDatabase, "damaged", "Nothing was installed", false,
                                  "1"},
                      RefusalCase{"1", kRegDiskFull, "is full", "were installed, but", true, "2"}));

}  // namespace
}  // namespace chromaset::test
