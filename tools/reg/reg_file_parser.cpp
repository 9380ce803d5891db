// SPDX-License-Identifier: MIT
// Reading registry files of both forms.
#include "core/util/registry/registry.h"
#include "core/util/text/ascii_case.h"
#include "platform/registry/key_names.h"
#include "reg_code_page.h"
#include "reg_file.h"
#include "utf16_text.h"

namespace chromaset {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The carriage return counts as blank here, so lines of a CRLF file, which are split at the line
// feed only, lose the one left at their end.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Both sides are folded to upper case, so DWORD: and Hex(2): are taken as well as the lower case
// forms.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           asciiUpper(text.substr(0, prefix.size())) == asciiUpper(prefix);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole hexadecimal number of 1 to 8 digits.
bool parseHex32(std::string_view text, uint32_t& number) {
    // The limit of 8 digits is what keeps the shifts below within 32 bits, 4 bits a digit. An
    // empty text is refused rather than read as zero.
    if (text.empty() || text.size() > 8) return false;
    number = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return false;
        // Each digit moves the earlier ones up by 4 bits: "1f" gives 1, then 1 * 16 + 15 = 31.
        number = number << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote. The
// escapes are \\ and \" and, in data (`lineBreaks`), \n (line feed) and \r (carriage return),
// as the conventional tool writes line breaks. A name takes no line break: no registry file
// could carry it back.
bool parseQuoted(std::string_view text, std::size_t& pos, std::string& out, std::string& error,
                 bool lineBreaks) {
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            // A backslash as the very last character yields NUL here, which matches no escape and
            // so ends in the error below instead of a read past the text.
            const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
            if (next == '\\' || next == '"' || (lineBreaks && (next == 'n' || next == 'r'))) {
                // An n or r gets here only when `lineBreaks` let it through, so a name never
                // receives a line break from this mapping.
                out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
                ++pos;
                continue;
            }
            error = lineBreaks ? "a backslash in quoted data must be followed by \\, \", n or r"
                               : "a backslash in a value name must be followed by \\ or \"";
            return false;
        }
        out += c;
    }
    error = "a closing double quote is missing";
    return false;
}

// Comma-separated hex bytes; blanks around them and one comma at the end are allowed.
bool parseHexBytes(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    text = trim(text);
    // No bytes at all is valid: "hex:" with nothing after it stores an empty value.
    if (text.empty()) return true;
    std::size_t start = 0;
    // The bound is <= so that the empty piece after a final comma is still visited. For "01," the
    // second round has start = 3 = size and leaves through the break; for "01,,02" the empty token
    // lies before the end and is an error, as is a lone ",".
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = trim(text.substr(start, end - start));
        if (token.empty() && end == text.size() && start > 0) break;  // a trailing comma
        uint32_t number = 0;
        // parseHex32 would take up to 8 digits, so the length is limited here first. One digit is
        // enough: "5" is the byte 05.
        if (token.size() > 2 || !parseHex32(token, number)) {
            error = "\"" + std::string(token) + "\" is not a hex byte";
            return false;
        }
        bytes += static_cast<char>(number);
        start = end + 1;
    }
    return true;
}

// The data part of a value line and its ';' comment (empty when there is none).
struct DataAndComment {
    std::string_view data;
    std::string_view comment;
};

// Cuts at the first semicolon, wherever it stands, so it must not be used on quoted text, where a
// semicolon is data. The comment keeps its semicolon, which lets it be compared with
// kNoFinalNulMark as a whole: "41,00 ;no final NUL" splits into "41,00" and ";no final NUL".
DataAndComment splitComment(std::string_view text) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return {trim(text), {}};
    return {trim(text.substr(0, semicolon)), trim(text.substr(semicolon))};
}

// State of one pass over the lines. run() checks the header and sends each line to keyLine or
// valueLine; keyLine sets the key that the following value lines belong to, and valueLine may take
// further lines through collectHex. The first failure stops the pass with `error` set, and
// operations appended before it stay in the list until parseRegFile clears them. It is built by
// aggregate initialization, so the order of the fields matters.
struct Parser {
    // Views into the text held by parseRegFile, which must outlive the parser and stay unchanged
    // while it runs.
    std::vector<std::string_view> lines;
    // Set from the header; decides whether hex data of the text types is converted from UTF-16LE.
    bool form5 = false;
    // False before the first key line and again after a [-key] line, so a value cannot be attached
    // to a key that was just deleted.
    bool haveKey = false;
    RegRoot root = RegRoot::CurrentUser;
    std::string path;
    std::vector<RegFileOperation>& operations;
    std::string& error;
    // Counted from 1, and moved along by collectHex as it takes continuation lines, so that fail()
    // names the line being read.
    int lineNumber = 0;

    bool fail(const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    }

    bool keyLine(std::string_view line) {
        if (line.back() != ']') return fail("a key line must end with ]");
        std::string_view inner = line.substr(1, line.size() - 2);
        // A minus directly after the bracket asks for deletion: [-HKEY_CURRENT_USER\A] deletes A
        // with operation DeleteKey, while the same line without the minus creates it.
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        RegRoot keyRoot;
        std::string keyPath;
        if (!parseRootedKey(inner, keyRoot, keyPath))
            return fail("unknown root key \"" + std::string(inner.substr(0, inner.find('\\'))) +
                        "\" (use HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE)");
        // The levels are needed only for these checks; the operation stores the path as one
        // string.
        std::vector<std::string_view> levels;
        const int32_t split = splitKeyPath(keyPath, levels);
        if (split == kRegBadPathname) return fail("a key path may not start with a backslash");
        if (split != kRegSuccess) return fail("a key name is longer than 255 characters");
        // No levels means that the path names the root itself. Creating that is accepted, deleting
        // it is not.
        if (remove && levels.empty()) return fail("a root key cannot be deleted");
        operations.push_back({remove ? RegFileOperation::DeleteKey : RegFileOperation::CreateKey,
                              keyRoot,
                              keyPath,
                              {},
                              0,
                              {},
                              lineNumber});
        haveKey = !remove;
        root = keyRoot;
        path = keyPath;
        return true;
    }

    // Collects hex data that a final backslash continues onto following lines. Each line may
    // end in a ';' comment, after the backslash too; blank lines and ';' comment lines between
    // the parts are passed over. A continued part must end with a comma before its backslash,
    // and the next part must not start with one. `unterminated` tells whether the last part
    // carries kNoFinalNulMark.
    bool collectHex(std::string_view first, std::size_t& index, std::string& hex,
                    bool& unterminated) {
        std::string_view part = first;
        while (true) {
            const DataAndComment split = splitComment(part);
            std::string_view data = split.data;
            // No backslash at the end means that this is the last part, and only its comment
            // decides `unterminated`; a mark on an earlier part has no effect.
            if (data.empty() || data.back() != '\\') {
                hex += data;
                unterminated = split.comment == kNoFinalNulMark;
                return true;
            }
            data.remove_suffix(1);
            data = trim(data);
            // Parts are joined without a separator, so "0\" followed by "1" would otherwise become
            // the byte 01. An empty part is allowed, which lets the data begin on the line after
            // "hex:\".
            if (!data.empty() && data.back() != ',')
                return fail("hex data continued with \\ must end with a comma before it");
            hex += data;
            // Kept so that a file ending after the backslash is reported at the line that has it,
            // not at a blank or comment line skipped since.
            const int continuedLine = lineNumber;
            do {
                if (index + 1 >= lines.size()) {
                    lineNumber = continuedLine;
                    return fail("the hex data ends with \\ at the end of the file");
                }
                // `index` is the loop variable of run(), so lines taken here are not parsed again
                // as lines of their own.
                part = trim(lines[++index]);
                lineNumber = static_cast<int>(index) + 1;
            } while (part.empty() || part.front() == ';');
            if (part.front() == '#') return fail("a # comment may not stand inside hex data");
            if (part.front() == ',') return fail("a continued hex line may not start with a comma");
        }
    }

    bool valueLine(std::string_view line, std::size_t& index) {
        std::string name;
        std::size_t pos = 0;
        std::string what;
        // @ leaves the name empty, which is the default value; a quoted empty name gives the same
        // operation.
        if (line.front() == '@') {
            pos = 1;
        } else if (!parseQuoted(line, pos, name, what, false)) {
            return fail(what);
        }
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (pos >= line.size() || line[pos] != '=')
            return fail("= is missing after the value name");
        ++pos;
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        if (!haveKey) return fail("a value must follow a [key] line");
        if (characterCount(name) > kMaxValueNameChars)
            return fail("a value name is longer than 16383 characters");
        const std::string_view rest = line.substr(pos);
        RegFileOperation op{RegFileOperation::SetValue, root, path, name, 0, {}, lineNumber};
        // Quoted data must be tried before any call of splitComment, which would cut "a;b" at its
        // semicolon.
        if (!rest.empty() && rest.front() == '"') {
            std::size_t end = 0;
            if (!parseQuoted(rest, end, op.data, what, true)) return fail(what);
            const std::string_view after = trim(rest.substr(end));
            if (!after.empty() && after.front() != ';')
                return fail("only a ; comment may follow the closing quote");
            // REG_SZ is stored with its final NUL, so "" becomes a single NUL byte and not empty
            // data.
            op.type = 1;
            op.data.push_back('\0');
        } else if (splitComment(rest).data == "-") {
            op.kind = RegFileOperation::DeleteValue;
        } else if (startsWithNoCase(rest, "dword:")) {
            uint32_t number = 0;
            if (!parseHex32(splitComment(rest.substr(6)).data, number))
                return fail("dword: must be followed by 1 to 8 hex digits");
            op.type = 4;
            // The number is stored low byte first: dword:00000102 gives the bytes 02 01 00 00.
            for (int i = 0; i < 4; ++i) op.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        } else if (startsWithNoCase(rest, "hex")) {
            std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos) return fail("hex data needs a colon");
            // What stands between "hex" and the colon: nothing for plain binary data (type 3), or
            // the type in parentheses, itself hexadecimal, so hex(10): is type 16.
            const std::string_view kind = rest.substr(3, colon - 3);
            if (kind.empty()) {
                op.type = 3;
            } else if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' ||
                       !parseHex32(kind.substr(1, kind.size() - 2), op.type)) {
                return fail("hex(N): needs a type number of 1 to 8 hex digits");
            }
            std::string hex;
            bool unterminated = false;
            if (!collectHex(rest.substr(colon + 1), index, hex, unterminated)) return false;
            if (!parseHexBytes(hex, op.data, what)) return fail(what);
            // REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ. Only these are converted in the version 5.00
            // form; other types keep their bytes as given. The conversion must come before the NUL
            // test below, which looks at one byte of UTF-8.
            const bool text = op.type == 1 || op.type == 2 || op.type == 7;
            if (form5 && text) {
                std::string utf8;
                int ignored = 0;
                if (!utf16leToUtf8(op.data, utf8, ignored))
                    return fail("the text data is not valid UTF-16");
                op.data = std::move(utf8);
            }
            // Expandable and multiple texts are completed with a final NUL.
            if ((op.type == 2 || op.type == 7) && !op.data.empty() && op.data.back() != '\0' &&
                !unterminated)
                op.data.push_back('\0');
        } else {
            return fail("unknown value data (expected \"text\", dword:, hex:, hex(N): or -)");
        }
        operations.push_back(std::move(op));
        return true;
    }

    bool run() {
        std::size_t index = 0;
        while (index < lines.size() && trim(lines[index]).empty()) ++index;
        lineNumber = index < lines.size() ? static_cast<int>(index) + 1 : 1;
        const std::string_view header = index < lines.size() ? trim(lines[index]) : "";
        if (header == kRegedit4Header)
            form5 = false;
        else if (header == kUnicodeHeader)
            form5 = true;
        else
            return fail("not a registry file (the first line must be REGEDIT4 or " +
                        std::string(kUnicodeHeader) + ")");
        // valueLine may advance `index` past continuation lines, so the next round starts after
        // the whole value.
        for (++index; index < lines.size(); ++index) {
            lineNumber = static_cast<int>(index) + 1;
            const std::string_view line = trim(lines[index]);
            if (line.empty() || line.front() == ';' || line.front() == '#') continue;
            bool ok = false;
            if (line.front() == '[')
                ok = keyLine(line);
            else if (line.front() == '"' || line.front() == '@')
                ok = valueLine(line, index);
            else
                return fail("not a key, value or comment line");
            if (!ok) return false;
        }
        return true;
    }
};

// True when the first line that is not blank is the REGEDIT4 header.
bool startsRegedit4(std::string_view text) {
    // Skips blank lines just as run() does before it compares the header. It works on the raw
    // bytes because it is needed before the text is decoded.
    while (true) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        if (!line.empty()) return line == kRegedit4Header;
        if (end == std::string_view::npos) return false;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

bool parseRegFile(std::string_view bytes, std::vector<RegFileOperation>& operations,
                  std::string& error, int codePage) {
    operations.clear();
    error.clear();
    std::string text;
    bool bom = false;
    // Each branch that finds 8-bit text moves it to `text` and empties `bytes`, so bytes left over
    // afterwards mean UTF-16LE. Without a BOM this is told by a NUL as second byte after one that
    // is not NUL, as a header's first ASCII letter is encoded: R is 52 00.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bom = true;
        bytes.remove_prefix(3);
        text.assign(bytes);
        bytes = {};
    } else if (!(bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0')) {
        text.assign(bytes);
        bytes = {};
    }
    if (!bytes.empty()) {  // UTF-16LE, with or without its BOM
        int line = 0;
        if (!utf16leToUtf8(bytes, text, line)) {
            error = line ? "line " + std::to_string(line) + ": the file is not valid UTF-16 text"
                         : "line 1: the file is not valid UTF-16 text (odd length)";
            return false;
        }
    } else if (!bom && codePage != kUtf8CodePage && !isUtf8(text) && startsRegedit4(text)) {
        // An 8-bit REGEDIT4 file that is not UTF-8 is in the code page of legacy text.
        std::string decoded;
        int line = 0;
        if (!decodeCodePageLines(text, codePage, decoded, line)) {
            error = "line " + std::to_string(line) +
                    ": the text is neither UTF-8 nor in code page " + std::to_string(codePage);
            return false;
        }
        text = std::move(decoded);
    }
    // The lines point into `text`, so it may not be changed from here on. A text without a line
    // feed still gives one line.
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (true) {
        const std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    Parser parser{lines, false, false, RegRoot::CurrentUser, {}, operations, error};
    if (!parser.run()) {
        // Operations read before the bad line are dropped, so a caller cannot apply half a file.
        operations.clear();
        return false;
    }
    return true;
}

}  // namespace chromaset
