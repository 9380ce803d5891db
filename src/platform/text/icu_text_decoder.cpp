// SPDX-License-Identifier: MIT
// Code-page conversion with ICU.
#include "platform/text/icu_text_decoder.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

namespace chromaset {
namespace {

// Latin-1 read of the bytes, the last resort when no converter can be opened.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string result;
    // A Latin-1 byte takes at most two bytes in UTF-8, so the string does not have to grow again.
    result.reserve(bytes.size() * 2);
    // The loop variable is unsigned on purpose: as a signed char, a byte from 0x80 up would be
    // negative and pass for ASCII below.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else {
            // Two-byte UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

// `ok` tells a failed conversion from an empty text, since both return an empty string.
std::string convertWith(const std::string& converterName, std::string_view bytes, bool& ok) {
    ok = false;
    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the converter on each of the returns below.
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
        ucnv_open(converterName.c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter) return {};
    // Unmapped and illegal bytes become U+FFFD instead of stopping the conversion.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(),
                            status);
    if (U_FAILURE(status)) return {};
    std::string result;
    text.toUTF8String(result);
    ok = true;
    return result;
}

}  // namespace

// Tries the named code page, then windows-1252, then plain Latin-1, which needs no converter, so
// some text comes back even when ICU opens none. A code page of 0 or less has no name and starts
// at the second step.
std::string decodeCodePage(std::string_view bytes, int codePage) {
    bool ok = false;
    const std::string name = converterNameOfCodePage(codePage);
    if (!name.empty()) {
        std::string result = convertWith(name, bytes, ok);
        if (ok) return result;
    }
    std::string result = convertWith("windows-1252", bytes, ok);
    return ok ? result : latin1ToUtf8(bytes);
}

std::string IcuTextDecoder::decode(std::string_view bytes, int codePage) const {
    return decodeCodePage(bytes, codePage);
}

}  // namespace chromaset
