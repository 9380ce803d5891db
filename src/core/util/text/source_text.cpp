// SPDX-License-Identifier: MIT
// The rules for the installation source's text files: UTF-8 when they are UTF-8, otherwise the
// legacy code page of their language, converted by the run's text decoder.
#include "core/util/text/source_text.h"

#include <cstdint>
#include <cstdlib>

#include "core/util/text/ascii_case.h"

namespace chromaset {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The language name reduced to its ASCII letters, upper-cased, so that "Chinese (Simplified)",
// "chinese_simplified" and "CHINESESIMPLIFIED" compare alike.
std::string letterKey(std::string_view language) {
    std::string key;
    for (char c : language) {
        c = asciiUpper(c);
        // Digits, blanks, punctuation and non-ASCII bytes drop out. A name with no ASCII letter
        // gives an empty key, which matches no table entry.
        if (c >= 'A' && c <= 'Z') key.push_back(c);
    }
    return key;
}

// The key must be spelt as letterKey returns it, in capital ASCII letters only, or it can never
// match.
struct LanguageCodePage {
    std::string_view key;
    int codePage;
};

// Keys are compared whole, so the order is free but each spelling needs its own entry: "CHINESE"
// does not catch "CHINESETRADITIONAL". Languages served by 1252 need none.
constexpr LanguageCodePage kLanguageCodePages[] = {
    {"JAPANESE", 932},
    {"CHINESE", 936},
    {"SIMPLIFIEDCHINESE", 936},
    {"CHINESESIMPLIFIED", 936},
    {"SCHINESE", 936},
    {"CHS", 936},
    {"KOREAN", 949},
    {"TRADITIONALCHINESE", 950},
    {"CHINESETRADITIONAL", 950},
    {"TCHINESE", 950},
    {"CHT", 950},
    {"THAI", 874},
    {"CZECH", 1250},
    {"POLISH", 1250},
    {"HUNGARIAN", 1250},
    {"SLOVAK", 1250},
    {"SLOVENIAN", 1250},
    {"SLOVENE", 1250},
    {"CROATIAN", 1250},
    {"ROMANIAN", 1250},
    {"ALBANIAN", 1250},
    {"BOSNIAN", 1250},
    {"RUSSIAN", 1251},
    {"UKRAINIAN", 1251},
    {"BULGARIAN", 1251},
    {"SERBIAN", 1251},
    {"BELARUSIAN", 1251},
    {"MACEDONIAN", 1251},
    {"KAZAKH", 1251},
    {"GREEK", 1253},
    {"TURKISH", 1254},
    {"HEBREW", 1255},
    {"ARABIC", 1256},
    {"FARSI", 1256},
    {"PERSIAN", 1256},
    {"URDU", 1256},
    {"ESTONIAN", 1257},
    {"LATVIAN", 1257},
    {"LITHUANIAN", 1257},
    {"VIETNAMESE", 1258},
};

// CHROMASET_CODEPAGE as a code page number, 0 when unset or not a number.
int codePageOverride() {
    const char* text = std::getenv("CHROMASET_CODEPAGE");
    if (!text || !*text) return 0;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        // Checked after every digit, so the value never passes 655,359 and a long digit string
        // cannot overflow. 65536 already counts as no override.
        if (value > 65535) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

int codePageForLanguage(std::string_view language) {
    // A forced page wins before the name is looked at; 0 means there is none.
    if (const int forced = codePageOverride()) return forced;
    const std::string key = letterKey(language);
    for (const auto& entry : kLanguageCodePages) {
        if (entry.key == key) return entry.codePage;
    }
    return 1252;
}

// The lead byte gives the sequence length and the top bits, and each continuation byte adds six
// more. E2 82 AC starts as 2, becomes 0x82, then 0x20AC. Empty input is valid.
bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint32_t value;
        // C0 and C1 are left out because they could only start overlong forms, so the range check
        // below needs no case for two bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input makes the whole text invalid; this also keeps
        // the loop below inside the bytes.
        if (n - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 gives 0 (overlong), ED A0 80 gives
        // 0xD800 (a surrogate) and F4 90 80 80 gives 0x110000 (too large).
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
            value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The choice is made for the whole text, not line by line: without a BOM, one invalid sequence
// sends everything to the legacy code page. Plain ASCII is valid UTF-8, so the language is not
// consulted for it.
std::string decodeSourceText(std::string_view bytes, std::string_view language,
                             const TextDecoder& decoder) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        // From here neither the language nor CHROMASET_CODEPAGE has a say, and the BOM reaches
        // neither the result nor the decoder.
        bytes.remove_prefix(kUtf8Bom.size());
        // A BOM promises UTF-8; stray invalid bytes still become U+FFFD.
        if (isValidUtf8(bytes)) return std::string(bytes);
        return decoder.decode(bytes, kUtf8CodePage);
    }
    if (isValidUtf8(bytes)) return std::string(bytes);
    return decoder.decode(bytes, codePageForLanguage(language));
}

}  // namespace chromaset
