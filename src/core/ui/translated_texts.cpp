// SPDX-License-Identifier: MIT
#include "core/ui/translated_texts.h"

#include "core/util/text/ascii_case.h"

namespace chromaset {

// Turns a start-up language into a short code, then finds a text by that code and its exact
// English source. Either step may find nothing: an empty code or a missing entry gives the source
// back. The views returned point into the code list, the table or the caller's source, so nothing
// is copied.
std::string_view translationCodeFor(std::string_view startupLanguage) {
    // The languages whose start-up texts the sample data has, besides English.
    static constexpr struct {
        std::string_view language, code;
    } kCodes[] = {{"japanese", "ja"}, {"german", "de"}, {"french", "fr"}};
    const std::size_t first = startupLanguage.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = startupLanguage.find_last_not_of(" \t\r\n");
    // Trimmed and lower-cased to match the list: " German " becomes "german" and gives "de".
    const std::string name = asciiLower(startupLanguage.substr(first, last - first + 1));
    for (const auto& entry : kCodes) {
        if (name == entry.language) return entry.code;
    }
    return {};
}

std::string_view translatedText(std::span<const TextLanguage> table, std::string_view code,
                                std::string_view source) {
    if (code.empty()) return source;
    for (const TextLanguage& language : table) {
        if (language.code != code) continue;
        for (const TranslatedText& text : language.texts) {
            if (text.source == source) return text.translation;
        }
    }
    return source;
}

}  // namespace chromaset
