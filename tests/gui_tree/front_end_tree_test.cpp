// SPDX-License-Identifier: MIT
// The model tree in the Qt front end with the core behind it: built from our model library
// over a real folder, then clicks on pictures and labels, the space bar and Reset, with the
// size label and the free-space line after each; and a screenshot of the main window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/installer.h"
#include "core/tree/model_tree_steps.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/registry/sqlite_hive.h"
#include "platform/text/icu_text_decoder.h"
#include "support/installer_parts.h"
#include "ui/qt_front_end.h"

namespace chromaset {
namespace {

namespace fs = std::filesystem;

// Drives the model tree through real mouse and key events, with the installer working on a
// temporary folder, SQLite hives and the model library. SetUp writes the model files and size
// tables, loads the sizes, builds the tree and shows the window. From then on a click goes from
// the view to the installer, which changes the check tree and rewrites the size label; the tests
// read back both. Nodes are looked up by key, a set's being the model name followed by the set
// name.
class FrontEndTree : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "chromaset-guitree-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        write("dest/Program/Pigmenta.dll", "");
        // A set line names the set, its ICC folder and its density folder. The size tables give
        // bytes by folder name, so Gloss counts 1000 + 1 and Matte 500000 + 1000000.
        write("dest/OutputDrivers/a.qel",
              "model\tAlpha\nset\tGloss\tIccA\tDenA\nset\tMatte\tIccB\tDenB\n");
        write("dest/OutputDrivers/b.qel", "model\tBeta\nset\tSatin\tIccC\tDenC\n");
        write("source/Install/ICC/ICCData/iccsize.txt", "IccA=1000\r\nIccB=500000\r\nIccC=1\r\n");
        // DenC has no line here and adds nothing, which leaves Satin at the 1 byte of IccC.
        write("source/Install/ICC/ICCData/trcsize.txt", "DenA=1\r\nDenB=1000000\r\n");
        // Satin's ICC folder is already in the target, so Satin starts out checked; the folders of
        // Alpha's sets are not there.
        fs::create_directories(root + "/dest/ICCProFile/IccC");
        setenv("CHROMASET_MODEL_LIBRARY", QELINFO_LIBRARY, 1);
        currentUser = openSqliteHive(root + "/hkcu.sqlite");
        localMachine = openSqliteHive(root + "/hklm.sqlite");
        installer =
            std::make_unique<Installer>(Services{Registry{*currentUser, *localMachine}, frontEnd,
                                                 files, decoder, components, machine},
                                        GivenValues{});
        // The run taken up after its start-up: the groups it would have made.
        InstallerParts parts(*installer);
        parts.source.root = root + "/source/";
        parts.destination.root = root + "/dest/";
        parts.language.texts.sizeLabelPrefix = "Size: ";
        parts.language.texts.rootNodeText = "Printers";
        frontEnd.setEvents(installer.get());
        EXPECT_EQ(loadSizeTables(parts.treeRun()), StepEnd::Continue);
        EXPECT_EQ(buildModelTree(parts.treeRun()), StepEnd::Continue);
        window = frontEnd.mainWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        view = window->tree();
    }
    void TearDown() override {
        unsetenv("CHROMASET_MODEL_LIBRARY");
        std::error_code ignored;
        // The hives are still open here, as members are destroyed after TearDown; POSIX lets open
        // files be removed. The error code keeps a failed clean-up from throwing.
        fs::remove_all(root, ignored);
    }
    void write(const std::string& relative, const std::string& text) {
        const fs::path path = root + "/" + relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    NodeId node(const char* key) { return installer->modelTree()->tree.nodeByKey(key); }
    CheckState state(const char* key) { return installer->modelTree()->tree.state(node(key)); }
    void click(const QPoint& point) {
        // Item views take mouse events on their viewport, so the point must be in its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    QString label() { return window->sizeLabel()->text(); }

    std::string root;
    std::unique_ptr<RegistryHive> currentUser;
    std::unique_ptr<RegistryHive> localMachine;
    QtFrontEnd frontEnd;
    PosixFileSystem files;
    PosixMachine machine;
    IcuTextDecoder decoder;
    DlComponentLoader components;
    // Declared after the hives, the front end and the services it refers to, so that it is
    // destroyed before them.
    std::unique_ptr<Installer> installer;
    MainWindow* window = nullptr;
    ModelTreeView* view = nullptr;
};

TEST_F(FrontEndTree, ShowsTheTreeWithItsInitialSelectionAndSize) {
    EXPECT_EQ(state("BetaSatin"), CheckState::All);
    EXPECT_EQ(state("root"), CheckState::Some);
    EXPECT_EQ(label(), "Size: 1 Bytes");
    EXPECT_TRUE(window->freeSpaceLabel()->text().startsWith("Space available: "));
    EXPECT_TRUE(view->isExpanded(view->checkModel()->indexOf(node("Alpha"))));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the busy cursor is gone
    EXPECT_TRUE(window->grab().save(QString(CHROMASET_GUI_ARTIFACT_DIR) + "/main-window-tree.png"));
}

TEST_F(FrontEndTree, ASelectionLargerThanTheFreeSpaceIsMarked) {
    // Read before the mark is set, since the normal colour depends on the palette in use.
    const QColor normal = window->sizeLabel()->palette().color(QPalette::WindowText);
    frontEnd.setFreeSpace("Space available: 1 Bytes", true);
    EXPECT_EQ(window->freeSpaceLabel()->text(), "Space available: 1 Bytes");
    EXPECT_EQ(window->sizeLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(window->sizeLabel()->toolTip().isEmpty());
    frontEnd.setFreeSpace("Space available: 9 GB", false);
    EXPECT_EQ(window->sizeLabel()->palette().color(QPalette::WindowText), normal);
    EXPECT_TRUE(window->freeSpaceLabel()->toolTip().isEmpty());
}

TEST_F(FrontEndTree, ClicksKeysAndResetRewriteTheSizeLabel) {
    // Each step starts from the state the one before left. Units go up by 1000: Gloss brings the
    // sum to 1002 bytes, shown as 1.00 KB. Clicking Matte's label only selects it; the space bar
    // then checks it, making 1501002 bytes, or 1.50 MB. With all three sets checked, a click on
    // the root's picture clears them.
    const struct {
        const char* what;
        std::function<void()> act;
        const char* label;
    } steps[] = {
        {"picture of Gloss", [&] { click(view->pictureRectOf(node("AlphaGloss")).center()); },
         "Size: 1.00 KB"},  // 1 + 1000 + 1
        {"label of Matte", [&] { click(view->labelRectOf(node("AlphaMatte")).center()); },
         "Size: 1.00 KB"},
        {"space on Matte", [&] { QTest::keyClick(view, Qt::Key_Space); }, "Size: 1.50 MB"},
        {"typed letters", [&] { QTest::keyClicks(view, "abc"); }, "Size: 1.50 MB"},
        {"picture of the root", [&] { click(view->pictureRectOf(node("root")).center()); },
         "Size: 0 Bytes"},
        {"Reset", [&] { QTest::mouseClick(window->resetButton(), Qt::LeftButton); },
         "Size: 1 Bytes"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(label().toStdString(), step.label);
    }
    EXPECT_EQ(state("AlphaGloss"), CheckState::None);
    // Reset goes back to the selection the tree started with, not to an empty one.
    EXPECT_EQ(state("BetaSatin"), CheckState::All);
}

}  // namespace
}  // namespace chromaset
