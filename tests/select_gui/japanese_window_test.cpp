// SPDX-License-Identifier: MIT
// The Japanese interface in the real windows: the start-up texts in code page 932 shown in the
// font that japanese.txt names, given to the controls it lists and to no others.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "tree_window_fixture.h"

namespace chromaset::test {
namespace {

// The 24 lines of a Japanese start-up text file, in code page 932.
const char kJapaneseTexts[] =
    "\x83\x4A\x83\x89\x81\x5B\x83\x76\x83\x8D\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x83\x43\x83"
    "\x93\x83\x58\x83\x67\x81\x5B\x83\x8B\r\n"
    "\x83\x76\x83\x8A\x83\x93\x83\x5E\x81\x5B\x82\xCC\x8B\x40\x8E\xED\x82\xF0\x91\x49\x82\xF1\x82"
    "\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42\r\n"
    "\r\n"
    "\r\n"
    "\x8E\x9F\x82\xD6\r\n"
    "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B\r\n"
    "\r\n"
    "\x4F\x4B\r\n"
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xF0\x91\x49\x82\xF1\x82\xC5\x82\xAD\x82\xBE\x82"
    "\xB3\x82\xA2\r\n"
    "\r\n"
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
    "\x42\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\x83\x8A\x83\x5A\x83\x62\x83\x67\r\n"
    "\x91\x49\x91\xF0\x82\xB5\x82\xBD\x83\x54\x83\x43\x83\x59\x3A\r\n"
    "\r\n"
    "\x96\xB3\x8C\xF8\x82\xC8\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\x82\xC5\x82\xB7\x81\x42\r\n"
    "\x83\x76\x83\x8A\x83\x93\x83\x5E\x81\x5B\r\n"
    "\x82\xD9\x82\xA9\x82\xCC\x83\x76\x83\x8D\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x83\x81\x81"
    "\x5B\x83\x4A\x81\x5B\x82\xCC\x83\x54\x83\x43\x83\x67\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7"
    "\x81\x42\r\n"
    "\x94\x46\x8F\xD8\x8D\xCF\x82\xDD\x82\xCC\x83\x76\x83\x8D\x83\x74\x83\x40\x83\x43\x83\x8B\x82"
    "\xC5\x82\xB7\x81\x42\r\n"
    "\x96\x7B\x93\x96\x82\xC9\x92\x86\x8E\x7E\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x3F\r\n"
    "\x82\xCD\x82\xA2\r\n"
    "\x82\xA2\x82\xA2\x82\xA6\r\n";

// Sets up an installation with Japanese selected, so that the window takes its texts and its
// control font from the two files written here.
class JapaneseWindowTest : public TreeWindowFixture {
  protected:
    // The base class sets up first; the value and the files are then laid on top, before a test
    // calls run().
    void SetUp() override {
        TreeWindowFixture::SetUp();
        setInstallValue("SelectedLanguage", "japanese");
        writeFile("src/Install/ICC/ICCData/Japanese ICC Startup.txt", kJapaneseTexts);
        // The first line is the font family, the second the size in points. The test expects both
        // back from the controls.
        writeFile("src/Install/ICC/japanese.txt", "Noto Sans CJK JP\r\n10.5\r\n");
    }
};

TEST_F(JapaneseWindowTest, TheFontFileFontShowsTheJapaneseTexts) {
    // Set inside the callback and checked at the end. If the callback never ran, its checks would
    // be skipped without any failure.
    bool waited = false;
    EXPECT_TRUE(run([&] {
        waited = true;
        MainWindow* main = front->mainWindow();
        // The expected text is UTF-8 while the file holds code page 932, so equality also proves
        // the conversion.
        EXPECT_EQ(main->instructionLabel()->text(),
                  QString::fromUtf8("プリンターの機種を選んでください。"));
        EXPECT_EQ(main->nextButton()->text(), QString::fromUtf8("次へ"));
        // The controls that must take the font; the object name in the message tells which of them
        // failed.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 main->instructionLabel(), main->websiteLabel(), main->certifiedLabel(),
                 main->nextButton(), main->resetButton(), main->sizeLabel()}) {
            // Qt returns the family that was asked for, not the one found on the machine, so this
            // holds even where the font is not installed.
            EXPECT_EQ(control->font().family(), "Noto Sans CJK JP")
                << control->objectName().toStdString();
            // pointSizeF() is needed because pointSize() gives a whole number and would lose the
            // half point.
            EXPECT_DOUBLE_EQ(control->font().pointSizeF(), 10.5)
                << control->objectName().toStdString();
        }
        // Left with their own fonts.
        EXPECT_NE(main->cancelButton()->font().family(), "Noto Sans CJK JP");
        // Child widgets inherit a font set on their parent, so this would fail if the font were
        // set on the whole window instead of on single controls.
        EXPECT_NE(main->tree()->font().family(), "Noto Sans CJK JP");
        EXPECT_EQ(InstallerParts(*installer).language.uiFontName, "Noto Sans CJK JP");
        // Our own texts in Japanese too: the free-space line under the size.
        EXPECT_TRUE(main->freeSpaceLabel()->text().startsWith(QString::fromUtf8("空き容量: ")))
            << main->freeSpaceLabel()->text().toStdString();
        // Selects a set first, so the saved picture shows the tree with a selection in it.
        clickPicture("PGloss");
        EXPECT_TRUE(
            main->grab().save(QString(CHROMASET_GUI_ARTIFACT_DIR) + "/main-window-japanese.png"));
        // Ends the run from inside the callback; the "2" checked below is the result of this
        // cancel.
        QTest::mouseClick(main->cancelButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(installValue("ICCInstallerRetValue"), "2");
}

}  // namespace
}  // namespace chromaset::test
