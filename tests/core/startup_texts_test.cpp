// SPDX-License-Identifier: MIT
#include "core/ui/startup_texts.h"

#include <gtest/gtest.h>

#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

class StartupTextsTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        useMemoryFiles();
        runState->source.root = path("src/");
    }
    void writeTexts(const std::string& language, const std::string& content) {
        writeFile("src/Install/ICC/ICCData/" + language + " ICC Startup.txt", content);
    }
    static std::string numbered(const std::string& prefix, int lines) {
        std::string text;
        for (int i = 1; i <= lines; ++i) text += prefix + std::to_string(i) + "\r\n";
        return text;
    }
};

TEST_F(StartupTextsTest, EveryLineReachesItsTargets) {
    writeTexts("German", numbered("de", 30));
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "German",
                               runState->language.texts),
              StepEnd::Continue);
    const StartupTexts& t = runState->language.texts;
    EXPECT_EQ(ui.mainText(MainText::Caption), "de1");
    EXPECT_EQ(ui.mainText(MainText::Instruction), "de2");
    EXPECT_EQ(ui.mainText(MainText::Next), "de5");
    EXPECT_EQ(ui.mainText(MainText::Cancel), "de6");
    EXPECT_EQ(t.pickerText1, "de6");
    EXPECT_EQ(t.pickerText2, "de8");
    EXPECT_EQ(t.pickerText0, "de9");
    EXPECT_EQ(t.missingFolderMessage, "de11");
    EXPECT_EQ(ui.mainText(MainText::Reset), "de15");
    EXPECT_EQ(t.sizeLabelPrefix, "de16");
    EXPECT_EQ(t.invalidFolderMessage, "de18");
    EXPECT_EQ(t.rootNodeText, "de19");
    EXPECT_EQ(ui.mainText(MainText::WebsiteNote), "de20");
    EXPECT_EQ(ui.mainText(MainText::CertifiedNote), "de21");
    EXPECT_EQ(t.cancelQuestionText, "de22");
    EXPECT_EQ(t.yesButtonText, "de23");
    EXPECT_EQ(t.noButtonText, "de24");
}

// Outside input within bounds: a file of one huge line costs no more than its bounds, the
// captions get the line's first 16 KiB, and one message names the file.
TEST_F(StartupTextsTest, AHugeLineIsCutAndSaidSo) {
    const struct {
        const char* what;
        std::string content;
        bool fileCut;
    } cases[] = {
        {"one line of 3 MiB", std::string(size_t{3} << 20, 'x'), true},
        {"a line of 20 KiB among short ones",
         "t1\r\n" + std::string(20 << 10, 'y') + "\r\n" + numbered("t", 22), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTexts("English", c.content);
        ui = RecordingUi();
        EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "English",
                                   runState->language.texts),
                  StepEnd::Continue);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& message = ui.messages[0].text;
        EXPECT_NE(message.find(path("src/Install/ICC/ICCData/English ICC Startup.txt")),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("1,048,576 bytes") != std::string::npos, c.fileCut) << message;
        EXPECT_NE(message.find("longer than 16,384 bytes"), std::string::npos) << message;
        const std::string& long_ =
            c.fileCut ? ui.mainText(MainText::Caption) : ui.mainText(MainText::Instruction);
        EXPECT_EQ(long_.size(), size_t{16} << 10);
    }
}

// What lies after the 24th line is never used, so a bound that falls there says nothing.
TEST_F(StartupTextsTest, ALongTailAfterTheUsedLinesIsNoFault) {
    writeTexts("English", numbered("en", 24) + std::string(size_t{2} << 20, 'z'));
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "English",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(runState->language.texts.noButtonText, "en24");
}

TEST_F(StartupTextsTest, MissingLanguageFallsBackToEnglish) {
    writeTexts("English", numbered("en", 24));
    for (const char* language : {"German", "-1"}) {
        EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, language,
                                   runState->language.texts),
                  StepEnd::Continue);
        EXPECT_EQ(ui.mainText(MainText::Caption), "en1") << language;
    }
}

TEST_F(StartupTextsTest, ShortFileRepeatsItsLastLine) {
    writeTexts("English", numbered("en", 5));
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "English",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_EQ(ui.mainText(MainText::Next), "en5");
    EXPECT_EQ(ui.mainText(MainText::Cancel), "en5");
    EXPECT_EQ(ui.mainText(MainText::CertifiedNote), "en5");
    EXPECT_EQ(runState->language.texts.noButtonText, "en5");
}

TEST_F(StartupTextsTest, LineFeedsAloneMakeOneLineAndBlanksAreKept) {
    writeTexts("English", "first  \nsecond\n");
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "English",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_EQ(ui.mainText(MainText::Caption), "first  \nsecond\n");
    EXPECT_EQ(runState->language.texts.noButtonText, "first  \nsecond\n");
}

TEST_F(StartupTextsTest, NoFileAtAllLeavesEveryTextEmpty) {
    ui.setMainText(MainText::Caption, "Certified Chromaset");
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "English",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_EQ(ui.mainText(MainText::Caption), "");
    EXPECT_EQ(runState->language.texts.cancelQuestionText, "");
}

TEST_F(StartupTextsTest, JapaneseFileInItsCodePageShowsAsJapanese) {
    // "プリンター" in code page 932, then a second line.
    writeTexts("Japanese", "\x83\x76\x83\x8A\x83\x93\x83\x5E\x81\x5B\r\nOK\r\n");
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "Japanese",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_EQ(ui.mainText(MainText::Caption), "プリンター");
    EXPECT_EQ(ui.mainText(MainText::Instruction), "OK");
}

TEST_F(StartupTextsTest, WesternFileInCodePage1252IsDecoded) {
    writeTexts("French", std::string("S\xE9lection \x80\r\n"));
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "French",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_EQ(ui.mainText(MainText::Caption), "Sélection €");
}

TEST_F(StartupTextsTest, LanguageLeadingOutOfTheSourceUsesEnglish) {
    writeTexts("English", numbered("en", 24));
    writeFile("evil ICC Startup.txt", numbered("evil", 24));
    EXPECT_EQ(loadStartupTexts(runState->services, runState->source.root, "../../../../evil",
                               runState->language.texts),
              StepEnd::Continue);
    EXPECT_EQ(ui.mainText(MainText::Caption), "en1");
}

}  // namespace
}  // namespace chromaset::test
