// SPDX-License-Identifier: MIT
// Writing registry files in either form.
#include <cstdio>

#include "reg_code_page.h"
#include "reg_file.h"
#include "utf16_text.h"

namespace chromaset {
namespace {

bool isTextType(uint32_t type) {
    return type == 1 || type == 2 || type == 7;  // REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ
}

// Whether a REGEDIT4 file in the code page can carry the text between quotes.
bool heldBy(std::string_view text, int codePage, bool asciiOnly) {
    if (asciiOnly) {
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        return true;
    }
    // The encoding is only a trial; its result is thrown away and the text itself stays UTF-8.
    std::string ignored;
    return codePage == kUtf8CodePage || encodeInCodePage(text, codePage, ignored);
}

}  // namespace

// Line breaks are not escaped, so the text must be free of them. formatRegValue checks this for
// data; names need writableRegName first.
std::string quoteRegText(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool writableRegName(std::string_view name) {
    // The length 3 is given because a plain literal would end at its NUL and leave that character
    // unchecked.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string formatRegValue(std::string_view name, uint32_t type, std::string_view data,
                           RegFileForm form, int codePage, bool asciiOnly) {
    std::string line = name.empty() ? "@=" : quoteRegText(name) + "=";
    // Data "ab" plus one NUL can be quoted; with two NULs, the one left in `text` sends it to hex,
    // as does a missing NUL or empty data.
    if (type == 1 && !data.empty() && data.back() == '\0') {
        const std::string_view text = data.substr(0, data.size() - 1);
        if (text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
            isUtf8(text) && (form == RegFileForm::Unicode || heldBy(text, codePage, asciiOnly)))
            return line + quoteRegText(text);
    }
    if (type == 4 && data.size() == 4) {
        uint32_t number = 0;
        // Read from the highest byte down: 02 01 00 00 prints as dword:00000102.
        for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(data[i]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return line + text;
    }
    // Text that an import would complete with a NUL is marked as stored without one.
    const bool unterminated = (type == 2 || type == 7) && !data.empty() && data.back() != '\0';
    std::string bytes(data);
    // The NUL test above had to look at the stored bytes: "A" in UTF-16LE is 41 00 and would seem
    // terminated.
    if (form == RegFileForm::Unicode && isTextType(type)) bytes = utf8ToUtf16le(data);
    char prefix[24];
    if (type == 3)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
    line += prefix;
    std::string out;
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t indentOnly = 2;
    // Lines break only after a token's comma, which the parser's collectHex requires before a
    // backslash. With 75 columns used, "41," and the backslash just fit in 79; with 76 a new line
    // starts. After a long name the first line may hold no bytes at all, which the parser accepts.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string token;
        token += kDigits[static_cast<unsigned char>(bytes[i]) >> 4];
        token += kDigits[static_cast<unsigned char>(bytes[i]) & 15];
        if (i + 1 < bytes.size()) token += ',';
        // Every line, with its continuation backslash, stays within 79 columns.
        if (line.size() + token.size() + 1 > 79 && line.size() > indentOnly) {
            out += line + "\\\n";
            line = "  ";
        }
        line += token;
    }
    // The mark goes on the last line because the parser looks for it only there.
    if (unterminated) line += " " + std::string(kNoFinalNulMark);
    return out + line;
}

std::string encodeRegFile(std::string_view text, RegFileForm form) {
    if (form == RegFileForm::Utf8Regedit4) return std::string(text);
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // The text must hold bare line feeds, since an existing CRLF would become CR CR LF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return "\xFF\xFE" + utf8ToUtf16le(crlf);
}

}  // namespace chromaset
