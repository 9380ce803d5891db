// SPDX-License-Identifier: MIT
// Code-page conversion for registry files: ICU's converters on POSIX (by the names the text
// decoder gives code pages, ICU loaded at the first conversion), the system's on Windows. Both
// refuse what does not map instead of putting a substitute in its place.
#include "reg_code_page.h"

#include <memory>
#include <vector>

#include "core/util/text/source_text.h"
#include "core/util/text/text_decoder.h"

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#else
#include "platform/text/icu_runtime.h"
#endif

namespace chromaset {
namespace {

#ifdef _WIN32
// UTF-8 of bytes in the code page; false at a byte that does not map.
bool toUtf8(std::string_view bytes, int codePage, std::string& text) {
    text.clear();
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    const int units = MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS,
                                          bytes.data(), size, nullptr, 0);
    if (units <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, bytes.data(), size,
                            wide.data(), units) != units)
        return false;
    text = win32::narrow(wide);
    return true;
}

bool fromUtf8(std::string_view utf8, int codePage, std::string& bytes) {
    bytes.clear();
    const std::wstring wide = win32::wide(utf8);
    if (wide.empty()) return true;
    const int units = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS,
                                         wide.data(), units, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    return WideCharToMultiByte(static_cast<UINT>(codePage), WC_NO_BEST_FIT_CHARS, wide.data(),
                               units, bytes.data(), size, nullptr, &usedDefault) == size &&
           !usedDefault;
}
#else
// ICU's converters, through the library loaded when the first conversion needs it.
struct ConverterCloser {
    void operator()(UConverter* converter) const { icuRuntime()->converterClose(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const IcuRuntime& icu, int codePage, UErrorCode& status) {
    return Converter(icu.converterOpen(converterNameOfCodePage(codePage).c_str(), &status));
}

bool toUtf8(std::string_view bytes, int codePage, std::string& text) {
    text.clear();
    const IcuRuntime* icu = icuRuntime();
    if (!icu) return false;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter = openConverter(*icu, codePage, status);
    if (U_FAILURE(status) || !converter) return false;
    // A byte that does not map stops the conversion (instead of becoming a substitute).
    icu->setToUCallBack(converter.get(), icu->toUStop, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> units(bytes.size() * 2 + 1);
    const int32_t count =
        icu->toUChars(converter.get(), units.data(), static_cast<int32_t>(units.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return false;
    std::string utf8(static_cast<std::size_t>(count) * 3 + 1, '\0');
    int32_t length = 0;
    icu->strToUtf8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, units.data(), count,
                   &status);
    if (U_FAILURE(status)) return false;
    utf8.resize(static_cast<std::size_t>(length));
    text = std::move(utf8);
    return true;
}

bool fromUtf8(std::string_view utf8, int codePage, std::string& bytes) {
    bytes.clear();
    const IcuRuntime* icu = icuRuntime();
    if (!icu) return false;
    UErrorCode status = U_ZERO_ERROR;
    Converter converter = openConverter(*icu, codePage, status);
    if (U_FAILURE(status) || !converter) return false;
    icu->setFromUCallBack(converter.get(), icu->fromUStop, nullptr, nullptr, nullptr, &status);
    icu->setFallback(converter.get(), false);
    std::vector<UChar> units(utf8.size() + 1);
    int32_t unitCount = 0;
    icu->strFromUtf8(units.data(), static_cast<int32_t>(units.size()), &unitCount, utf8.data(),
                     static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return false;
    std::string out(static_cast<std::size_t>(unitCount) * 4 + 16, '\0');
    const int32_t length =
        icu->fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                        unitCount, &status);
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(length));
    bytes = std::move(out);
    return true;
}
#endif

}  // namespace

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
    // What does not read back as the same text (a substitute the converter chose) fails too.
    std::string out, back;
    if (!fromUtf8(utf8, codePage, out) || !toUtf8(out, codePage, back) || back != utf8)
        return false;
    bytes = std::move(out);
    return true;
}

bool decodeCodePageLines(std::string_view bytes, int codePage, std::string& text, int& badLine) {
    text.clear();
    badLine = 0;
    std::string decoded;
    for (int line = 1;; ++line) {
        const std::size_t end = bytes.find('\n');
        if (!toUtf8(bytes.substr(0, end), codePage, decoded)) {
            badLine = line;
            return false;
        }
        text += decoded;
        if (end == std::string_view::npos) return true;
        text += '\n';
        bytes.remove_prefix(end + 1);
    }
}

}  // namespace chromaset
