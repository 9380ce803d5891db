// SPDX-License-Identifier: MIT
// Our own texts in the user's language for a front end without Qt: a table made at build time
// from the same translation sources (src/ui/translations/*.ts) that the windows load as .qm
// files, and its lookup. The language follows the start-up texts, as the windows' does.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace chromaset {

struct TranslatedText {
    std::string_view source;  // the English text, as the program writes it
    std::string_view translation;
};

struct TextLanguage {
    std::string_view code;  // "ja", "de", "fr": the end of the translation source's name
    std::span<const TranslatedText> texts;
};

// The table built from the program's translation sources.
std::span<const TextLanguage> builtInTranslations();

// The code of our translations for the language of the start-up texts ("Japanese": "ja",
// with any case and surrounding blanks); empty for English and any language we have none for.
std::string_view translationCodeFor(std::string_view startupLanguage);

// `source` in the language `code` of `table`; `source` itself where the table has no
// translation of it (or no such language).
std::string_view translatedText(std::span<const TextLanguage> table, std::string_view code,
                                std::string_view source);

// The language a run's own texts are in, and their translations.
class TranslatedTexts {
  public:
    explicit TranslatedTexts(std::span<const TextLanguage> table = builtInTranslations())
        : table_(table) {}

    // The language of the start-up texts the run shows.
    void setLanguage(std::string_view startupLanguage) {
        code_ = translationCodeFor(startupLanguage);
    }
    std::string_view code() const { return code_; }
    std::string operator()(std::string_view source) const {
        return std::string(translatedText(table_, code_, source));
    }

  private:
    std::span<const TextLanguage> table_;
    std::string_view code_;
};

}  // namespace chromaset
