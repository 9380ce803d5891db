// SPDX-License-Identifier: MIT
#include "platform/win32/text/win32_text.h"

#include "platform/registry/key_names.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace chromaset {
namespace {

// Converts legacy code-page bytes to UTF-8, learns a locale's two number separators and folds
// names to uppercase. The work passes through UTF-16: a Windows call does the conversion or
// mapping, and win32::narrow brings the result back. Names that are pure ASCII or not valid UTF-8
// are folded byte by byte instead, which is also the fallback when the system mapping fails.
bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// MB_ERR_INVALID_CHARS makes the call return 0 on a malformed sequence, and the null buffer means
// nothing is written. Empty text is answered first because the call fails for a length of 0.
bool isValidUtf8(std::string_view text) {
    if (text.empty()) return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

}  // namespace

std::string Win32TextDecoder::decode(std::string_view bytes, int codePage) const {
    if (bytes.empty()) return {};
    UINT page = static_cast<UINT>(codePage);
    if (codePage != kUtf8CodePage && !IsValidCodePage(page)) page = 1252;
    if (codePage == kUtf8CodePage) page = CP_UTF8;
    const int size = static_cast<int>(bytes.size());
    // The first call only measures and the second fills. With the size given explicitly, no NUL is
    // counted.
    const int length = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(page, 0, bytes.data(), size, text.data(), length);
    return win32::narrow(text);
}

Win32NumberFormat::Win32NumberFormat() : Win32NumberFormat(std::wstring()) {}

Win32NumberFormat::Win32NumberFormat(const std::wstring& localeName) {
    // One number formatted as the locale writes it tells both separators: "1,234.50".
    const wchar_t* locale = localeName.empty() ? LOCALE_NAME_USER_DEFAULT : localeName.c_str();
    wchar_t buffer[64] = {};
    const int length = GetNumberFormatEx(locale, 0, L"1234.5", nullptr, buffer, 64);
    // The length includes the NUL, so 1 is an empty result and 0 a failure. Each early return
    // keeps the "," and "." set in the class.
    if (length <= 1) return;
    const std::wstring text(buffer, static_cast<size_t>(length - 1));
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    const size_t one = text.find(L'1');
    const size_t two = text.find(L'2');
    const size_t four = text.find(L'4');
    if (one == std::wstring::npos || two == std::wstring::npos || four == std::wstring::npos ||
        two < one || four < two)
        return;
    size_t afterFour = four + 1;
    size_t decimalsStart = afterFour;
    while (decimalsStart < text.size() && !isDigit(text[decimalsStart])) ++decimalsStart;
    // The grouping is what stands between 1 and 2, the decimal sign what stands between 4 and the
    // next digit: "1.234,50" gives "." and ",". Without grouping this is empty.
    grouping_ = win32::narrow(text.substr(one + 1, two - one - 1));
    decimal_ = win32::narrow(text.substr(afterFour, decimalsStart - afterFour));
    if (decimal_.empty()) decimal_ = ".";
}

std::string win32FoldName(std::string_view name) {
    // Widening malformed bytes would replace them, so two different names could fold to the same
    // text.
    if (isAscii(name) || !isValidUtf8(name)) return asciiUpper(name);
    const std::wstring text = win32::wide(name);
    std::wstring upper(text.size(), L'\0');
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(),
                                     static_cast<int>(text.size()), upper.data(),
                                     static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (length <= 0) return asciiUpper(name);
    upper.resize(static_cast<size_t>(length));
    return win32::narrow(upper);
}

// The registry tool's name rules fold by the same rule on Windows.
std::string foldName(std::string_view name) {
    return win32FoldName(name);
}

}  // namespace chromaset
