// SPDX-License-Identifier: MIT
#include "core/ui/japanese_fond.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/core_fixture.h"

namespace chromaset::test {
namespace {

// Checks how the name and size in a font file of the source become font calls on the interface,
// and which language names count as Japanese. A recording front end and its folder picker write
// into one shared vector, so the order of the calls can be compared as a whole. The fixture puts
// that front end into a new RunState; a test then writes the font file, or leaves it out, calls
// applyJapaneseFond and looks at the calls, the messages and the stored font name. A bad or
// missing file shows messages but does not end the run.
const char* targetName(FontTarget target) {
    // The numeric value of a FontTarget is the index here, so the texts must stand in the order of
    // the enumerators; one inserted in the middle of the enum shifts the names after it, and one
    // added at the end needs a text of its own.
    static const char* names[] = {"main",         "Label1",      "Label2",     "Label3",
                                  "Next",         "bReset",      "lbSize",     "frmMessage",
                                  "LabelMessage", "No",          "Yes",        "waiticcCopy",
                                  "wait Label1",  "wait Label2", "wait Cancel"};
    return names[static_cast<int>(target)];
}

// Records every font call in order, with the default answers of the interface.
class FontRecordingUi : public RecordingUi {
  public:
    std::vector<std::string> fontCalls;

    bool setFontName(FontTarget target, const std::string& name) override {
        fontCalls.push_back(std::string(targetName(target)) + " name " + name);
        // The qualified call skips virtual dispatch, so the answer is that of UserInterface even
        // if RecordingUi has an override.
        return UserInterface::setFontName(target, name);
    }
    bool setFontSize(FontTarget target, double points) override {
        fontCalls.push_back(std::string(targetName(target)) + " size " + formatted(points));
        return UserInterface::setFontSize(target, points);
    }
    // Points at a member: the picker lives as long as this front end, and the caller must not
    // delete it.
    FolderPicker* folderPicker() override { return &picker; }

    // A picker that records its font among the other calls.
    class Picker : public ProposalFolderPicker {
      public:
        explicit Picker(FontRecordingUi& ui) : ui_(ui) {}
        bool setFont(const std::string& name, double points) override {
            ui_.fontCalls.push_back("picker " + name + " " + formatted(points));
            return true;
        }

      private:
        // Bound to the enclosing front end by picker{*this}; a reference cannot be bound again, so
        // a copied picker would go on writing to the first one's list.
        FontRecordingUi& ui_;
    } picker{*this};

    // std::to_string gives six decimals, so 10.5 arrives as "10.500000" and is cut to "10.5". For
    // 9 the zeros go as far as the point, leaving "9.", and the point is then dropped. The point
    // also stops the cut from eating the zero of a whole number such as 10.
    static std::string formatted(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
};

class JapaneseFondTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Replaces the run state the base set-up made, whose services use another front end;
        // without this the font calls would not reach fontUi.
        runState =
            std::make_unique<RunState>(Services{Registry{*currentUser, *localMachine}, fontUi,
                                                fileSystem, textDecoder, components, machine});
        runState->source.root = path("src/");
        runState->language.name = "Japanese";
    }
    std::string fontFile() const { return path("src/Install/ICC/japanese.txt"); }

    FontRecordingUi fontUi;
};

TEST_F(JapaneseFondTest, GivesTheFontOutInTheSpecifiedOrderAndThePickerNinePoints) {
    writeFile("src/Install/ICC/japanese.txt", "Noto Sans CJK JP\r\n10.5\r\nignored\r\n");
    EXPECT_EQ(applyJapaneseFond(runState->services, runState->source.root, runState->language),
              StepEnd::Continue);
    EXPECT_TRUE(fontUi.messages.empty());
    // Fifteen targets get a name and then a size, except frmMessage, which gets a size alone: 29
    // calls, with the picker's as the thirtieth. The picker has 9 although the file says 10.5, and
    // the file's third line leaves no trace.
    EXPECT_EQ(fontUi.fontCalls, (std::vector<std::string>{"main name Noto Sans CJK JP",
                                                          "main size 10.5",
                                                          "Label1 name Noto Sans CJK JP",
                                                          "Label1 size 10.5",
                                                          "Label2 name Noto Sans CJK JP",
                                                          "Label2 size 10.5",
                                                          "Label3 name Noto Sans CJK JP",
                                                          "Label3 size 10.5",
                                                          "Next name Noto Sans CJK JP",
                                                          "Next size 10.5",
                                                          "bReset name Noto Sans CJK JP",
                                                          "bReset size 10.5",
                                                          "lbSize name Noto Sans CJK JP",
                                                          "lbSize size 10.5",
                                                          "frmMessage size 10.5",
                                                          "LabelMessage name Noto Sans CJK JP",
                                                          "LabelMessage size 10.5",
                                                          "No name Noto Sans CJK JP",
                                                          "No size 10.5",
                                                          "Yes name Noto Sans CJK JP",
                                                          "Yes size 10.5",
                                                          "waiticcCopy name Noto Sans CJK JP",
                                                          "waiticcCopy size 10.5",
                                                          "wait Label1 name Noto Sans CJK JP",
                                                          "wait Label1 size 10.5",
                                                          "wait Label2 name Noto Sans CJK JP",
                                                          "wait Label2 size 10.5",
                                                          "wait Cancel name Noto Sans CJK JP",
                                                          "wait Cancel size 10.5",
                                                          "picker Noto Sans CJK JP 9"}));
    EXPECT_EQ(runState->language.uiFontName, "Noto Sans CJK JP");
}

TEST_F(JapaneseFondTest, MissingFileShowsBothMessagesInOrder) {
    EXPECT_EQ(applyJapaneseFond(runState->services, runState->source.root, runState->language),
              StepEnd::Continue);
    ASSERT_EQ(fontUi.messages.size(), 2u);
    EXPECT_EQ(fontUi.messages[0].text, "ERROR: missing file " + fontFile());
    EXPECT_EQ(fontUi.messages[0].title, "Chromaset");
    EXPECT_EQ(fontUi.messages[1].text, "Illegal FontName");
    EXPECT_EQ(fontUi.messages[1].title, "Invalid font name");  // the last failure
    // The calls are still made with an empty name, so "main name " ends in its blank and "picker
    // 9" has two blanks in a row.
    EXPECT_EQ(fontUi.fontCalls.front(), "main name ");
    EXPECT_EQ(fontUi.fontCalls.back(), "picker  9");
    EXPECT_EQ(runState->language.uiFontName, "");
}

TEST_F(JapaneseFondTest, FileContentsAndTheirMessages) {
    // The name runs up to CR LF and the size follows it; the last line may lack its ending, as
    // "12" and "8" show. A lone line feed does not end the name. An empty name and a missing size
    // show the same text, and the title tells them apart; with the size missing, "Name Only" is
    // stored all the same.
    struct Case {
        const char* content;
        std::vector<std::string> messages;  // text | title
        std::string uiFontName;
    } cases[] = {
        {"MS Gothic\r\n9\r\n", {}, "MS Gothic"},
        {"Font With Blanks  \r\n12", {}, "Font With Blanks  "},   // kept as written
        {"A Font Nobody Has\r\n0\r\n", {}, "A Font Nobody Has"},  // substituted, no error
        {"\r\n10\r\n", {"Illegal FontName|Invalid font name"}, ""},
        {"Name Only", {"Illegal FontName|Input past end of file"}, "Name Only"},
        {"Name\nwith a line feed\r\n8", {}, "Name\nwith a line feed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // One front end serves all the cases, so a message left from "Name Only" would otherwise
        // be counted against the case after it.
        fontUi.messages.clear();
        writeFile("src/Install/ICC/japanese.txt", c.content);
        EXPECT_EQ(applyJapaneseFond(runState->services, runState->source.root, runState->language),
                  StepEnd::Continue);
        std::vector<std::string> shown;
        for (const auto& m : fontUi.messages) shown.push_back(m.text + "|" + m.title);
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(runState->language.uiFontName, c.uiFontName);
    }
}

TEST_F(JapaneseFondTest, ANameInTheLanguagesCodePageIsDecoded) {
    // "ＭＳ ゴシック" in code page 932.
    writeFile("src/Install/ICC/japanese.txt",
              "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n9\r\n");
    EXPECT_EQ(applyJapaneseFond(runState->services, runState->source.root, runState->language),
              StepEnd::Continue);
    // Compared byte by byte: each of the six two-byte characters comes back as three bytes of
    // UTF-8, and the blank stays one byte.
    EXPECT_EQ(runState->language.uiFontName,
              "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
}

TEST(JapaneseLanguage, OnlyJapaneseInAnyCase) {
    EXPECT_TRUE(isJapaneseLanguage("JAPANESE"));
    EXPECT_TRUE(isJapaneseLanguage("japanese"));
    EXPECT_TRUE(isJapaneseLanguage("Japanese"));
    EXPECT_FALSE(isJapaneseLanguage("Japan"));
    EXPECT_FALSE(isJapaneseLanguage("Nihongo"));
    EXPECT_FALSE(isJapaneseLanguage(" Japanese"));  // start-up has trimmed it already
}

// A windowed run has the user's locale set; in a Turkish one std::toupper('i') is not 'I',
// and "japanese" must still be Japanese.
TEST(JapaneseLanguage, ATurkishLocaleChangesNothing) {
    // A null name asks for the current locale without changing it. The text is copied because
    // later setlocale calls may overwrite the returned one.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    const char* turkish = nullptr;
    // Systems spell the locale's name differently. A failed setlocale returns null and leaves the
    // locale as it was, so skipping below needs no restoring.
    for (const char* name : {"tr_TR.ISO-8859-9", "tr_TR.iso88599", "tr_TR.UTF-8", "tr_TR.utf8"}) {
        if (std::setlocale(LC_CTYPE, name)) {
            turkish = name;
            break;
        }
    }
    if (!turkish) GTEST_SKIP() << "no Turkish locale on this machine";
    // These are EXPECT, not ASSERT, so that a failure still reaches the line that restores the
    // locale for the tests after this one.
    EXPECT_TRUE(isJapaneseLanguage("japanese")) << turkish;
    EXPECT_TRUE(isJapaneseLanguage("Japanese")) << turkish;
    EXPECT_FALSE(isJapaneseLanguage("Japan")) << turkish;
    std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace chromaset::test
