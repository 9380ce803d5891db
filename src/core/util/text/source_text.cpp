// The rules for the installation source's text files: UTF-8 when they are UTF-8, otherwise the
// legacy code page of their language, converted by the run's text decoder.
#include "core/util/text/source_text.h"

#include <cstdint>
#include <cstdlib>

namespace chromaset {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The language name reduced to its lower-case letters, so that "Chinese (Simplified)",
// "chinese_simplified" and "CHINESESIMPLIFIED" compare alike.
std::string letterKey(std::string_view language) {
    std::string key;
    for (char c : language) {
        if (c >= 'A' && c <= 'Z')
            key.push_back(static_cast<char>(c - 'A' + 'a'));
        else if (c >= 'a' && c <= 'z')
            key.push_back(c);
    }
    return key;
}

struct LanguageCodePage {
    std::string_view key;
    int codePage;
};

constexpr LanguageCodePage kLanguageCodePages[] = {
    {"japanese", 932},
    {"chinese", 936},
    {"simplifiedchinese", 936},
    {"chinesesimplified", 936},
    {"schinese", 936},
    {"chs", 936},
    {"korean", 949},
    {"traditionalchinese", 950},
    {"chinesetraditional", 950},
    {"tchinese", 950},
    {"cht", 950},
    {"thai", 874},
    {"czech", 1250},
    {"polish", 1250},
    {"hungarian", 1250},
    {"slovak", 1250},
    {"slovenian", 1250},
    {"slovene", 1250},
    {"croatian", 1250},
    {"romanian", 1250},
    {"albanian", 1250},
    {"bosnian", 1250},
    {"russian", 1251},
    {"ukrainian", 1251},
    {"bulgarian", 1251},
    {"serbian", 1251},
    {"belarusian", 1251},
    {"macedonian", 1251},
    {"kazakh", 1251},
    {"greek", 1253},
    {"turkish", 1254},
    {"hebrew", 1255},
    {"arabic", 1256},
    {"farsi", 1256},
    {"persian", 1256},
    {"urdu", 1256},
    {"estonian", 1257},
    {"latvian", 1257},
    {"lithuanian", 1257},
    {"vietnamese", 1258},
};

// CHROMASET_CODEPAGE as a code page number, 0 when unset or not a number.
int codePageOverride() {
    const char* text = std::getenv("CHROMASET_CODEPAGE");
    if (!text || !*text) return 0;
    long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > 65535) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

int codePageForLanguage(std::string_view language) {
    if (const int forced = codePageOverride()) return forced;
    const std::string key = letterKey(language);
    for (const auto& entry : kLanguageCodePages) {
        if (entry.key == key) return entry.codePage;
    }
    return 1252;
}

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
        if (n - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
            value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string decodeSourceText(std::string_view bytes, std::string_view language,
                             const TextDecoder& decoder) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        bytes.remove_prefix(kUtf8Bom.size());
        // A BOM promises UTF-8; stray invalid bytes still become U+FFFD.
        if (isValidUtf8(bytes)) return std::string(bytes);
        return decoder.decode(bytes, kUtf8CodePage);
    }
    if (isValidUtf8(bytes)) return std::string(bytes);
    return decoder.decode(bytes, codePageForLanguage(language));
}

}  // namespace chromaset
