// SPDX-License-Identifier: MIT
// Our own texts' table, generated at build time from translation sources: the generator reads
// them as lrelease does (entities decoded, an unfinished translation taken, a vanished or an
// empty one left out) and the lookup falls back to English wherever the table has nothing.
#include "core/ui/translated_texts.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace chromaset::test {

// Generated from fixture_translations_xx.ts and fixture_translations_yy.ts.
std::span<const TextLanguage> fixtureTranslations();

namespace {

TEST(TranslatedTexts, TheGeneratorTakesWhatLreleaseTakes) {
    const struct {
        const char* code;
        const char* source;
        const char* expected;
    } cases[] = {
        {"xx", "installation completed", "インストールが完了しました"},
        {"xx", "Fish & chips <%1>", "\"Poisson\" & frites l'AB <%1>"},
        {"xx", "Two\nlines", "Zwei\nZeilen \\ \"quoted\""},
        // Unfinished counts, as the windows' .qm has it; empty or vanished: English.
        {"xx", "installation cancelled", "not yet checked"},
        {"xx", "installation failed", "installation failed"},
        {"xx", "Space available: %1", "Space available: %1"},
        {"xx", "GB", "GB"},
        // A text the source does not have at all.
        {"xx", "Nothing was copied.", "Nothing was copied."},
        // A language with no finished message, one the table lacks, and English.
        {"yy", "installation completed", "installation completed"},
        {"zz", "installation completed", "installation completed"},
        {"", "installation completed", "installation completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + ": " + c.source);
        EXPECT_EQ(translatedText(fixtureTranslations(), c.code, c.source), c.expected);
    }
    ASSERT_EQ(fixtureTranslations().size(), 2u);
    EXPECT_EQ(fixtureTranslations()[0].texts.size(), 4u);
    EXPECT_TRUE(fixtureTranslations()[1].texts.empty());
}

TEST(TranslatedTexts, TheLanguageFollowsTheStartupTextsByTheWindowsRule) {
    const struct {
        const char* startupLanguage;
        const char* code;
    } cases[] = {{"Japanese", "ja"}, {"JAPANESE", "ja"}, {" German\t", "de"},
                 {"french", "fr"},   {"English", ""},    {"Korean", ""},
                 {"", ""},           {"Japanese2", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startupLanguage);
        EXPECT_EQ(translationCodeFor(c.startupLanguage), c.code);
        TranslatedTexts texts(fixtureTranslations());
        texts.setLanguage(c.startupLanguage);
        EXPECT_EQ(texts.code(), c.code);
    }
}

TEST(TranslatedTexts, TheProgramsTableHasTheClosingLinesInEveryLanguage) {
    const auto table = builtInTranslations();
    for (const char* code : {"ja", "de", "fr"}) {
        for (const char* line :
             {"installation completed", "installation cancelled", "installation failed"}) {
            SCOPED_TRACE(std::string(code) + ": " + line);
            EXPECT_NE(translatedText(table, code, line), line);
        }
    }
    TranslatedTexts japanese;
    japanese.setLanguage("Japanese");
    EXPECT_EQ(japanese("installation completed"), "インストールが完了しました");
    EXPECT_EQ(japanese("Space available: %1"), "空き容量: %1");
    TranslatedTexts english;
    english.setLanguage("English");
    EXPECT_EQ(english("installation completed"), "installation completed");
}

}  // namespace
}  // namespace chromaset::test
