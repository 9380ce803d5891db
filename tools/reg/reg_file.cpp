/*
 * Turns the bytes of a registry file into a list of key and value operations, and formats single
 * values as lines of such a file. parseRegFile settles the encoding, recodes UTF-16 to UTF-8 and
 * cuts the text into lines; Parser then checks the header and walks the lines, remembering the
 * current key so that value lines can be tied to it. Operations are collected, not applied, and
 * the list is emptied when a line fails, so the caller gets the whole file or nothing. In the
 * other direction, formatRegValue picks quoted text, dword: or wrapped hex bytes.
 */
#include "reg_file.h"

#include <cstdio>

#include "core/util/registry/registry.h"
#include "platform/registry/key_names.h"

namespace chromaset {
namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

// Writes one to four bytes depending on the size of the code point; 0xE9 gives C3 A9. Surrogates
// and values above 0x10FFFF are not checked for here: utf16ToUtf8 rejects lone surrogates and
// cannot produce anything higher.
void appendUtf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// UTF-16LE bytes to UTF-8; false at an odd length or an unpaired surrogate, with the line
// (counted by line feeds) where it happened.
bool utf16ToUtf8(std::string_view bytes, std::string& out, int& line) {
    line = 1;
    out.clear();
    if (bytes.size() % 2 != 0) {
        // An odd length belongs to no particular line; parseRegFile recognises the 0 and picks its
        // other message.
        line = 0;
        return false;
    }
    auto unit = [&](std::size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    const std::size_t count = bytes.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t point = unit(i);
        // i + 1 < count comes before the reads of the next unit, so a high surrogate at the very
        // end does not read past the data.
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra ++i skips the second half.
            point = 0x10000 + ((point - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            // Reached by a low surrogate without a high one before it, or a high one without a low
            // one after it; line already names the line it stands on.
            return false;
        }
        if (point == '\n') ++line;
        appendUtf8(out, point);
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Carriage returns go with the blanks because lines are cut at line feeds only, which leaves a \r
// at the end of lines that end in CR LF.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Only text is folded to lower case, so prefix must be given in lower case or it cannot match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole hexadecimal number of 1 to 8 digits.
bool parseHex32(std::string_view text, uint32_t& number) {
    // Eight digits fill 32 bits exactly; a ninth would push the first one out. Signs, blanks and a
    // 0x prefix are refused as non-digits.
    if (text.empty() || text.size() > 8) return false;
    number = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) return false;
        number = number << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool parseQuoted(std::string_view text, std::size_t& pos, std::string& out, std::string& error) {
    out.clear();
    // Starts by stepping over the opening quote.
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            // Takes the escaped character along with its backslash, so an escaped quote does not
            // end the text.
            if (pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) {
                out += text[++pos];
                continue;
            }
            error = "a backslash in quotes must be followed by \\ or \"";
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
    // No bytes at all is valid: "hex:" alone describes a value with empty data.
    if (text.empty()) return true;
    std::size_t start = 0;
    // The <= lets the loop see the empty token after a final comma. For "01,02," start reaches 6,
    // the length, and the loop stops there; the empty token in "01,,02" is refused as no hex byte.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = trim(text.substr(start, end - start));
        if (token.empty() && end == text.size() && start > 0) break;  // a trailing comma
        uint32_t number = 0;
        // The length test keeps the number within one byte; a single digit is enough, so "7" gives
        // 07.
        if (token.size() > 2 || !parseHex32(token, number)) {
            error = "\"" + std::string(token) + "\" is not a hex byte";
            return false;
        }
        bytes += static_cast<char>(number);
        start = end + 1;
    }
    return true;
}

// The lines are views into text owned by parseRegFile, which must outlive the parser, and
// operations and error belong to its caller. haveKey, root and path describe the current key:
// keyLine sets them and valueLine reads them. parseRegFile fills the members by position, so their
// order matters.
struct Parser {
    std::vector<std::string_view> lines;
    bool form5 = false;
    bool haveKey = false;
    RegRoot root = RegRoot::CurrentUser;
    std::string path;
    std::vector<RegFileOperation>& operations;
    std::string& error;
    // Counted from 1. For a value continued over several lines it stays at the first, so errors
    // and the operation point there.
    int lineNumber = 0;

    bool fail(const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    }

    // Expects a trimmed line that starts with [, as run passes it; a lone "[" fails the test for
    // the closing bracket.
    bool keyLine(std::string_view line) {
        if (line.back() != ']') return fail("a key line must end with ]");
        std::string_view inner = line.substr(1, line.size() - 2);
        // A minus sign right after the bracket asks for deletion, as in [-HKCU\Software\X].
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        RegRoot keyRoot;
        std::string keyPath;
        if (!parseRootedKey(inner, keyRoot, keyPath))
            return fail("unknown root key \"" + std::string(inner.substr(0, inner.find('\\'))) +
                        "\" (use HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE)");
        std::vector<std::string_view> levels;
        // The levels serve only these checks; the operation stores the path as it was written.
        const int32_t split = splitKeyPath(keyPath, levels);
        if (split == kRegBadPathname) return fail("a key path may not start with a backslash");
        if (split != kRegSuccess) return fail("a key name is longer than 255 characters");
        if (remove && levels.empty()) return fail("a root key cannot be deleted");
        // A key line gives an operation of its own, so a key without any values is still created.
        operations.push_back({remove ? RegFileOperation::DeleteKey : RegFileOperation::CreateKey,
                              keyRoot,
                              keyPath,
                              {},
                              0,
                              {},
                              lineNumber});
        // A deleted key does not become the current key: value lines after it are refused until
        // the next key line that creates one.
        haveKey = !remove;
        root = keyRoot;
        path = keyPath;
        return true;
    }

    // Joins the lines that a value's hex data continues onto with a final backslash.
    bool joinContinuations(std::string& data, std::size_t& index) {
        // The line was trimmed, so a continuation backslash is its last character. The next line
        // is trimmed as well, and "01,\" followed by an indented "02" becomes "01,02". index is
        // shared with run, which therefore does not parse the joined lines again.
        while (!data.empty() && data.back() == '\\') {
            data.pop_back();
            if (index + 1 >= lines.size())
                return fail("the hex data ends with \\ at the end of the file");
            data += trim(lines[++index]);
        }
        return true;
    }

    bool valueLine(std::string_view line, std::size_t& index) {
        std::string name;
        std::size_t pos = 0;
        std::string what;
        // @ leaves the name empty, which stands for the default value; an empty quoted name gives
        // the same result.
        if (line.front() == '@') {
            pos = 1;
        } else if (!parseQuoted(line, pos, name, what)) {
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
        // Starts as a SetValue of type 0 without data; the branches below change the kind or fill
        // in type and data. Root and path are copied in, so the operation does not depend on later
        // key lines.
        RegFileOperation op{RegFileOperation::SetValue, root, path, name, 0, {}, lineNumber};
        if (rest == "-") {
            op.kind = RegFileOperation::DeleteValue;
        } else if (!rest.empty() && rest.front() == '"') {
            std::size_t end = 0;
            if (!parseQuoted(rest, end, op.data, what)) return fail(what);
            // Anything but blanks after the closing quote is an error, including a comment that
            // starts with a semicolon.
            if (!trim(rest.substr(end)).empty()) return fail("text follows the closing quote");
            op.type = 1;
            // The stored data of a text includes its NUL; formatRegValue relies on it when it
            // decides whether a value can be written in quotes.
            op.data.push_back('\0');
        } else if (startsWithNoCase(rest, "dword:")) {
            uint32_t number = 0;
            if (!parseHex32(rest.substr(6), number))
                return fail("dword: must be followed by 1 to 8 hex digits");
            op.type = 4;
            // Lowest byte first: dword:00000102 is stored as 02 01 00 00.
            for (int i = 0; i < 4; ++i) op.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        } else if (startsWithNoCase(rest, "hex")) {
            std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos) return fail("hex data needs a colon");
            // What stands between hex and the colon: nothing for plain binary data, or a type
            // number in parentheses. That number is hexadecimal, so hex(b): means type 11.
            const std::string_view kind = rest.substr(3, colon - 3);
            if (kind.empty()) {
                op.type = 3;
            } else if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' ||
                       !parseHex32(kind.substr(1, kind.size() - 2), op.type)) {
                return fail("hex(N): needs a type number of 1 to 8 hex digits");
            }
            std::string data(rest.substr(colon + 1));
            if (!joinContinuations(data, index)) return false;
            if (!parseHexBytes(data, op.data, what)) return fail(what);
            // Under the version 5 header, hex data of the text types is UTF-16LE and is turned
            // into UTF-8: 41,00,00,00 becomes A and a NUL. Under the other header, and for the
            // remaining types, the bytes are kept as given.
            if (form5 && (op.type == 1 || op.type == 2 || op.type == 7)) {
                std::string utf8;
                int ignored = 0;
                if (!utf16ToUtf8(op.data, utf8, ignored))
                    return fail("the text data is not valid UTF-16");
                op.data = std::move(utf8);
            }
        } else {
            return fail("unknown value data (expected \"text\", dword:, hex:, hex(N): or -)");
        }
        operations.push_back(std::move(op));
        return true;
    }

    bool run() {
        // Blank lines before the header are skipped, but a comment there is taken for the header
        // and refused.
        std::size_t index = 0;
        while (index < lines.size() && trim(lines[index]).empty()) ++index;
        lineNumber = index < lines.size() ? static_cast<int>(index) + 1 : 1;
        const std::string_view header = index < lines.size() ? trim(lines[index]) : "";
        // The header is compared whole and with case. It has to be settled before any value line,
        // since form5 decides how hex text is read.
        if (header == kRegFileHeader)
            form5 = false;
        else if (header == kHeader5)
            form5 = true;
        else
            return fail("not a registry file (the first line must be REGEDIT4 or " +
                        std::string(kHeader5) + ")");
        // index can move further inside the loop, when valueLine takes in continuation lines.
        for (++index; index < lines.size(); ++index) {
            lineNumber = static_cast<int>(index) + 1;
            const std::string_view line = trim(lines[index]);
            if (line.empty() || line.front() == ';') continue;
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

}  // namespace

bool parseRegFile(std::string_view bytes, std::vector<RegFileOperation>& operations,
                  std::string& error) {
    operations.clear();
    error.clear();
    std::string text;
    // In this chain, bytes left non-empty mean UTF-16 still to be decoded; the other branches move
    // the content to text and empty bytes. Without a byte order mark, a non-zero first byte
    // followed by a zero one is taken as UTF-16LE, as in a file that begins with R 00.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
    } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        text.assign(bytes);
        bytes = {};
    } else if (!(bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0')) {
        text.assign(bytes);
        bytes = {};
    }
    if (!bytes.empty()) {  // UTF-16LE, with or without its BOM
        int line = 0;
        if (!utf16ToUtf8(bytes, text, line)) {
            error = line ? "line " + std::to_string(line) + ": the file is not valid UTF-16 text"
                         : "line 1: the file is not valid UTF-16 text (odd length)";
            return false;
        }
    }
    // These views point into text, so it must not change until the parser is done. A line feed at
    // the end of the file adds one empty line, which the parser skips.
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
        // The parser appends straight to the caller's list, so the operations read before the
        // failing line have to be removed.
        operations.clear();
        return false;
    }
    return true;
}

// The counterpart of parseQuoted: C:\a is written as "C:\\a". Line breaks are not escaped, so they
// must be ruled out before the call.
std::string quoteRegText(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool writableRegName(std::string_view name) {
    // The explicit length 3 brings the NUL into the search set; without it the literal would end
    // there and a NUL in a name would go unnoticed.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The name is not checked here: one with a line break would split the line, so writableRegName has
// to be asked first.
std::string formatRegValue(std::string_view name, uint32_t type, std::string_view data) {
    std::string line = name.empty() ? "@=" : quoteRegText(name) + "=";
    // Quotes are used only when reading the line back gives the same bytes. The parser adds one
    // NUL, so data without a final NUL goes out as hex(1): instead, as does text with a line
    // break, an inner NUL or invalid UTF-8.
    if (type == 1 && !data.empty() && data.back() == '\0') {
        const std::string_view text = data.substr(0, data.size() - 1);
        if (text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
            isUtf8(text))
            return line + quoteRegText(text);
    }
    // A type 4 value of any other size falls through to hex(4):, which keeps its exact bytes.
    if (type == 4 && data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(data[i]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return line + text;
    }
    char prefix[24];
    if (type == 3)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
    line += prefix;
    std::string out;
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t indentOnly = 2;
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::string token;
        token += kDigits[static_cast<unsigned char>(data[i]) >> 4];
        token += kDigits[static_cast<unsigned char>(data[i]) & 15];
        // The last byte gets no comma, so a comma before a line break shows that more bytes
        // follow.
        if (i + 1 < data.size()) token += ',';
        // Every line, with its continuation backslash, stays within 79 columns.
        if (line.size() + token.size() + 1 > 79 && line.size() > indentOnly) {
            // A byte with its comma takes 3 columns and the backslash 1: a line of 75 columns
            // takes one more byte and ends at 79, while one of 76 is broken first.
            out += line + "\\\n";
            line = "  ";
        }
        line += token;
    }
    // The last line has no backslash, which is where joinContinuations stops. Empty data skips the
    // loop and leaves just the name and prefix.
    return out + line;
}

}  // namespace chromaset
