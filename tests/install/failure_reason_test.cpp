// SPDX-License-Identifier: MIT
// A destination folder that cannot be made (permission refused, a read-only file system): every
// copy names that reason, not the missing folder that the copies after it meet. On the
// in-memory file system, which refuses a chosen folder as the real disk does only for users
// other than root.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "core/install/colour_space_copy.h"
#include "core/install/copy_engine.h"
#include "core/startup/program_end.h"
#include "core/util/text/event_log.h"
#include "memory_file_system.h"

namespace chromaset::test {
namespace {

using Call = MemoryFileSystem::Call;
constexpr const char* kMissing = "No such file or directory";

// A plan of fixed items, as the tree's selection gives them.
class FixedPlan : public CopyPlan {
  public:
    explicit FixedPlan(std::vector<CopyItem> items) : items_(std::move(items)) {}
    void restart() override { next_ = 0; }
    std::optional<CopyItem> next() override {
        if (next_ == items_.size()) return std::nullopt;
        return items_[next_++];
    }

  private:
    std::vector<CopyItem> items_;
    size_t next_ = 0;
};

class FailureReasonTest : public CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        memory = std::make_unique<MemoryFileSystem>();
        runState = stateOver(*memory);
        runState->source.xmlDir = source + "XML Descriptions/";
        memory->addFolder(dest);
        memory->addFile(source + "ICCProfile/ModelA/a1.icc", "a1");
        memory->addFile(source + "ICCProfile/RGB/srgb.icc", "rgb");
        memory->addFile(source + "density/TrcA/t1.trc", "t1");
        memory->addFile(source + "install/PPDFolder/English/pkg/p1.ppd", "p1");
        memory->addFile(source + "XML Descriptions/photo.xml", "photo");
        ASSERT_TRUE(openEventLog(root + "/run.log"));
    }
    void TearDown() override {
        openEventLog("");
        CopyFixture::TearDown();
    }
    std::string log() const { return readFile(root + "/run.log"); }

    std::unique_ptr<MemoryFileSystem> memory;
};

// The copies that end the run: ICC and density folders, the PPD files of the lists. The
// message keeps its text; its reason is why the folder could not be made.
TEST_F(FailureReasonTest, ACopyThatEndsTheRunNamesWhyItsFolderCouldNotBeMade) {
    const struct {
        const char* what;
        std::vector<std::string> icc, trc;
        Call call;
        const char* refused;  // below the destination
        std::errc error;
        const char* message;  // a part of the message the run ends with
        const char* reason;
    } cases[] = {
        {"ICC folders refused",
         {"ModelA"},
         {},
         Call::createFolder,
         "ICCProFile",
         std::errc::permission_denied,
         "could not be created",
         "Permission denied"},
        {"density folders read-only",
         {},
         {"TrcA"},
         Call::createFolder,
         "Density",
         std::errc::read_only_file_system,
         "could not be created",
         "Read-only file system"},
        {"PPD folder refused",
         {},
         {},
         Call::createFolder,
         "PPD",
         std::errc::permission_denied,
         "PPD",
         "Permission denied"},
        {"PPD folder read-only",
         {},
         {},
         Call::createFolder,
         "PPD",
         std::errc::read_only_file_system,
         "PPD",
         "Read-only file system"},
        {"PPD folder there but read-only",
         {},
         {},
         Call::lock,
         "PPD",
         std::errc::read_only_file_system,
         "PPD",
         "Read-only file system"},
        {"PPD after complete ICC folders",
         {"ModelA"},
         {"TrcA"},
         Call::createFolder,
         "PPD",
         std::errc::permission_denied,
         "PPD",
         "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        ui = RecordingUi();
        SetUp();
        setIccList(c.icc);
        setTrcList(c.trc);
        if (c.call == Call::lock) memory->addFolder(dest + c.refused);
        memory->failWhen(c.call, dest + c.refused, c.error);
        EXPECT_TRUE(runCopy());
        EXPECT_EQ(resultValue(), "2");
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& text = ui.messages[0].text;
        EXPECT_NE(text.find(dest + c.refused), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(text.find(kMissing), std::string::npos) << text;
    }
}

// The copies whose failures are passed over say why in the log: the selection's PPD file,
// the XML descriptions (listed and all), the colour-space folders.
TEST_F(FailureReasonTest, ACopyThatIsPassedOverLogsWhyItsFolderCouldNotBeMade) {
    const struct {
        const char* what;
        const char* refused;  // below the destination
        const char* logged;   // a part of the log line
        std::function<void()> run;
    } cases[] = {
        {"PPD file of a selection", "PPD", "p1.ppd could not be copied",
         [this] {
             CopyItem item;
             item.kind = CopyItem::Kind::singleFile;
             item.source = runState->source.ppdDir + "p1.ppd";
             item.destination = runState->destination.ppdDir();
             item.announcement = item.destination + "p1.ppd";
             FixedPlan plan({item});
             EXPECT_EQ(runCopyPlan(runState->copyRun(), plan), StepEnd::Continue);
         }},
        {"listed XML file", "XML Descriptions", "photo.xml could not be copied",
         [this] {
             setList("INSTALL_XML_FILENAME", {"photo.xml"});
             copyXML(runState->copyRun());
         }},
        {"all XML files", "XML Descriptions", "photo.xml could not be copied",
         [this] {
             setList("INSTALL_XML_FILENAME", {"ALL"});
             copyXML(runState->copyRun());
         }},
        {"colour-space folders", "ICCProFile",
         "ICCProFile/RGB: ", [this] { copyRgbCmykGray(runState->copyRun()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        ui = RecordingUi();
        SetUp();
        memory->failWhen(Call::createFolder, dest + c.refused, std::errc::read_only_file_system);
        c.run();
        EXPECT_TRUE(ui.messages.empty());
        const std::string text = log();
        const size_t line = text.find(c.logged);
        ASSERT_NE(line, std::string::npos) << text;
        const std::string logged = text.substr(line, text.find('\n', line) - line);
        EXPECT_NE(logged.find("Read-only file system"), std::string::npos) << logged;
        EXPECT_EQ(text.find(kMissing), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace chromaset::test
