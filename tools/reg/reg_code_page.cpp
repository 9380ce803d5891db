// SPDX-License-Identifier: MIT
#include "reg_code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

#include "core/util/text/source_text.h"
#include "core/util/text/text_decoder.h"
#include "platform/text/icu_text_decoder.h"

namespace chromaset {
int regedit4CodePage() {
    // No language names the registry file's code page: the default, or CHROMASET_CODEPAGE.
    return codePageForLanguage("");
}

bool encodeInCodePage(std::string_view utf8, int codePage, std::string& bytes) {
    bytes.clear();
    if (!isValidUtf8(utf8)) return false;
    if (codePage == kUtf8CodePage) {
        bytes.assign(utf8);
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
        ucnv_open(converterNameOfCodePage(codePage).c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter) return false;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setFallback(converter.get(), false);
    // UTF-8 to UTF-16, then to the code page, stopping at the first character it lacks.
    std::vector<UChar> units(utf8.size() + 1);
    int32_t unitCount = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &unitCount, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return false;
    std::string out(static_cast<std::size_t>(unitCount) * 4 + 16, '\0');
    const int32_t length =
        ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                        unitCount, &status);
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(length));
    // What does not read back as the same text (a substitute the converter chose) fails too.
    if (decodeCodePage(out, codePage) != utf8) return false;
    bytes = std::move(out);
    return true;
}

bool decodeCodePageLines(std::string_view bytes, int codePage, std::string& text, int& badLine) {
    text.clear();
    badLine = 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(
        ucnv_open(converterNameOfCodePage(codePage).c_str(), &status), ucnv_close);
    if (U_FAILURE(status) || !converter) {
        badLine = 1;
        return false;
    }
    // A byte that does not map stops the conversion (instead of becoming a substitute).
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    std::vector<UChar> units;
    for (int line = 1;; ++line) {
        const std::size_t end = bytes.find('\n');
        const std::string_view part = bytes.substr(0, end);
        units.assign(part.size() * 2 + 1, 0);
        ucnv_reset(converter.get());
        const int32_t count =
            ucnv_toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                          part.data(), static_cast<int32_t>(part.size()), &status);
        std::string utf8(static_cast<std::size_t>(count) * 3 + 1, '\0');
        int32_t length = 0;
        if (U_SUCCESS(status))
            u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, units.data(),
                        count, &status);
        if (U_FAILURE(status)) {
            badLine = line;
            return false;
        }
        utf8.resize(static_cast<std::size_t>(length));
        text += utf8;
        if (end == std::string_view::npos) return true;
        text += '\n';
        bytes.remove_prefix(end + 1);
    }
}

}  // namespace chromaset
