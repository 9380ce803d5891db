// SPDX-License-Identifier: MIT
#include "reg_data.h"

#include <cstdio>
#include <vector>

#include "core/util/text/ascii_case.h"
#include "platform/registry/key_names.h"
#include "utf16_text.h"

namespace chromaset {
namespace {

constexpr uint32_t REG_NONE_TYPE = 0;
constexpr uint32_t REG_SZ_TYPE = 1;
constexpr uint32_t REG_EXPAND_SZ_TYPE = 2;
constexpr uint32_t REG_DWORD_TYPE = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN_TYPE = 5;
constexpr uint32_t REG_MULTI_SZ_TYPE = 7;
constexpr uint32_t REG_QWORD_TYPE = 11;

// Lengths are compared first, so texts of different length are told apart without folding either.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiUpper(a) == asciiUpper(b);
}

// The index is the type number: typeName looks a number up here and typeFromName returns the
// position it finds. A name inserted in the middle would renumber those after it; REG_QWORD has to
// stay at index 11, the value of REG_QWORD_TYPE.
constexpr const char* kTypeNames[] = {"REG_NONE",
                                      "REG_SZ",
                                      "REG_EXPAND_SZ",
                                      "REG_BINARY",
                                      "REG_DWORD",
                                      "REG_DWORD_BIG_ENDIAN",
                                      "REG_LINK",
                                      "REG_MULTI_SZ",
                                      "REG_RESOURCE_LIST",
                                      "REG_FULL_RESOURCE_DESCRIPTOR",
                                      "REG_RESOURCE_REQUIREMENTS_LIST",
                                      "REG_QWORD"};

// Gives -1 for a character that is no hex digit. Decimal numbers are read through it too, so
// parseNumber still has to refuse digit values of 10 and above.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole number, decimal or after 0x hexadecimal, up to `max`.
bool parseNumber(std::string_view text, uint64_t max, uint64_t& number) {
    int base = 10;
    // The prefix counts only when something follows it: "0x" alone stays decimal and fails at the
    // x.
    if (text.size() > 2 && text[0] == '0' && asciiUpper(text[1]) == 'X') {
        base = 16;
        text.remove_prefix(2);
    }
    // An empty text is an error, not 0. This also refuses a REG_QWORD text that is just a minus
    // sign.
    if (text.empty()) return false;
    number = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base) return false;
        // Tested before multiplying, so that number * base + digit can neither pass max nor wrap.
        // For max 4294967295 in decimal, after 429496729 a digit 5 gives the limit 429496729 and
        // passes, while a digit 6 gives 429496728 and is refused. max must be at least 15, or the
        // subtraction could wrap.
        if (number > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return true;
}

// Shifts make the result independent of the host's byte order: 258 in 4 bytes gives 02 01 00 00.
// Bits beyond the requested bytes are dropped, and bytes may not exceed 8, the width of the
// number.
std::string littleEndian(uint64_t number, int bytes) {
    std::string data(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return data;
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned loop variable matters: as a signed char, a byte from 0x80 up would be negative
    // and index outside kDigits.
    for (unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

}  // namespace

// On false, root and path keep their old values. The path is handed over as typed, without checks
// or trimming: "HKCU\Software\" gives "Software\".
bool parseRootedKey(std::string_view text, RegRoot& root, std::string& path) {
    const std::size_t slash = text.find('\\');
    // Without a backslash, slash is npos and the whole text is taken as the root name, so "HKCU"
    // alone names the root itself, with an empty path.
    const std::string_view first = text.substr(0, slash);
    if (equalsNoCase(first, "HKCU") || equalsNoCase(first, "HKEY_CURRENT_USER"))
        root = RegRoot::CurrentUser;
    else if (equalsNoCase(first, "HKLM") || equalsNoCase(first, "HKEY_LOCAL_MACHINE"))
        root = RegRoot::LocalMachine;
    else
        return false;
    path = slash == std::string_view::npos ? std::string() : std::string(text.substr(slash + 1));
    return true;
}

std::string_view longRootName(RegRoot root) {
    return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string typeName(uint32_t type) {
    // Numbers from 12 up lie past the table and are shown in hex, so 12 gives "REG_0xC".
    // typeFromName does not read that form back.
    if (type < std::size(kTypeNames)) return kTypeNames[type];
    char text[32];
    std::snprintf(text, sizeof text, "REG_0x%X", type);
    return text;
}

std::optional<uint32_t> typeFromName(std::string_view name) {
    // A second name for type 4, tested apart because the table holds one name per number; typeName
    // shows such a value as REG_DWORD.
    if (equalsNoCase(name, "REG_DWORD_LITTLE_ENDIAN")) return REG_DWORD_TYPE;
    for (uint32_t type = 0; type < std::size(kTypeNames); ++type)
        if (equalsNoCase(name, kTypeNames[type])) return type;
    return std::nullopt;
}

namespace {

// The range is only message text, so it has to agree with the limit the caller passed to
// parseNumber.
std::string invalidNumber(uint32_t type, std::string_view text, const char* range) {
    return "the data \"" + std::string(text) + "\" is not valid for " + typeName(type) +
           " (a number from " + range + ", decimal or 0x hex)";
}

// The parts of REG_MULTI_SZ data between separators, each with a NUL, and a final NUL. An
// empty text is one NUL and a text that is just the separator two; a separator at the end
// is allowed, an empty part anywhere else is not.
bool multiText(std::string_view text, std::string_view separator, std::string& bytes,
               std::string& error) {
    // Handled before the split, which would turn an empty text into one empty part and report it
    // as an error.
    if (text.empty()) {
        bytes.assign(1, '\0');
        return true;
    }
    // The split would give two empty parts here; dropping the last would still leave one to be
    // refused.
    if (text == separator) {
        bytes.assign(2, '\0');
        return true;
    }
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        // Without a further separator the part runs to the end of the text. The separator must not
        // be empty, or start would stay in place and the loop never end; dataFromText passes
        // either its default or exactly one character.
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + separator.size();
    }
    // With "," as separator, "a,b," splits into a, b and an empty part. Dropping the last one
    // gives a NUL b NUL NUL, the same bytes as "a,b".
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    for (const std::string_view part : parts) {
        if (part.empty()) {
            error = "REG_MULTI_SZ data may not hold an empty string";
            return false;
        }
        bytes.append(part);
        bytes.push_back('\0');
    }
    bytes.push_back('\0');
    return true;
}

}  // namespace

bool dataFromText(uint32_t type, const std::optional<std::string>& given,
                  const std::optional<std::string>& separatorGiven, std::string& bytes,
                  std::string& error) {
    bytes.clear();
    // A missing /d and an empty one look the same in text; the branches that must tell them apart
    // test given.
    const std::string_view text = given ? std::string_view(*given) : std::string_view();
    switch (type) {
        case REG_SZ_TYPE:
        case REG_EXPAND_SZ_TYPE:
            bytes.assign(text);
            bytes.push_back('\0');
            return true;
        case REG_MULTI_SZ_TYPE: {
            // Two characters, a backslash and a zero, not a NUL byte. The one-character rule
            // applies only to a separator given with /s.
            std::string_view separator = "\\0";
            if (separatorGiven) {
                separator = *separatorGiven;
                if (characterCount(separator) != 1) {
                    error = "the separator given with /s must be one character";
                    return false;
                }
            }
            return multiText(text, separator, bytes, error);
        }
        case REG_DWORD_TYPE:
        case REG_DWORD_BIG_ENDIAN_TYPE: {
            uint64_t number = 0;
            // Checked ahead of parseNumber, which would otherwise report the missing number as an
            // invalid empty text.
            if (!given) {
                error = typeName(type) + " needs its number given with /d";
                return false;
            }
            if (!parseNumber(text, 0xFFFFFFFFull, number)) {
                error = invalidNumber(type, text, "0 to 4294967295");
                return false;
            }
            // Stored little-endian for both names, as the registry stores them.
            bytes = littleEndian(number, 4);
            return true;
        }
        case REG_QWORD_TYPE: {
            uint64_t number = 0;
            const bool negative = !text.empty() && text.front() == '-';
            const std::string_view digits = negative ? text.substr(1) : text;
            const bool hex = digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X');
            // Without /d the parse is skipped and number stays 0, but an empty /d is refused. A
            // minus sign goes with decimal digits only, so "-1" is accepted and "-0x1" is not.
            if (given && (!parseNumber(digits, ~0ull, number) || (negative && hex))) {
                error = invalidNumber(type, text, "0 to 18446744073709551615, or -1");
                return false;
            }
            // A negative decimal number wraps around, as -1 gives every bit set.
            bytes = littleEndian(negative ? 0 - number : number, 8);
            return true;
        }
        case REG_NONE_TYPE:
            // The text as UTF-16LE with its NUL, as the conventional tool stores it.
            bytes = utf8ToUtf16le(text);
            // Two zero bytes make one UTF-16 NUL, so an empty text stores 00 00.
            bytes.append(2, '\0');
            return true;
        default: {
            // Hex digits, two per byte; an odd count is read with a leading 0.
            std::string digits(text);
            // "1ff" becomes "01ff" and gives the bytes 01 FF. The even length also keeps digits[i
            // + 1] in range below.
            if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
            for (std::size_t i = 0; i < digits.size(); i += 2) {
                const int high = hexDigit(digits[i]);
                const int low = hexDigit(digits[i + 1]);
                if (high < 0 || low < 0) {
                    error = "the data of " + typeName(type) + " must be hex digits";
                    return false;
                }
                bytes.push_back(static_cast<char>(high * 16 + low));
            }
            return true;
        }
    }
}

// Has no failure result: numeric data whose size does not fit its type leaves the switch and is
// shown as hex digits, so a REG_DWORD holding just 01 00 prints as "0100".
std::string displayData(uint32_t type, std::string_view bytes) {
    char number[32];
    switch (type) {
        case 1:
        case 2:
            // If there is no NUL, find gives npos and the whole data is shown.
            return std::string(bytes.substr(0, bytes.find('\0')));
        case 4:
        case 5:  // REG_DWORD_BIG_ENDIAN, stored little-endian as well
            if (bytes.size() != 4) break;
            // The bytes go through unsigned char because a plain char from 0x80 up could be
            // sign-extended and set the bits above it. The top byte is widened to unsigned first,
            // since its shift by 24 could reach the sign bit of an int.
            std::snprintf(number, sizeof number, "0x%x",
                          static_cast<unsigned>(
                              static_cast<unsigned char>(bytes[0]) |
                              static_cast<unsigned char>(bytes[1]) << 8 |
                              static_cast<unsigned char>(bytes[2]) << 16 |
                              static_cast<unsigned>(static_cast<unsigned char>(bytes[3])) << 24));
            return number;
        case 11: {
            if (bytes.size() != 8) break;
            unsigned long long value = 0;
            // Runs from the last byte, the most significant, down to the first: 00 01 followed by
            // six zero bytes gives 0x100.
            for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
            std::snprintf(number, sizeof number, "0x%llx", value);
            return number;
        }
        case 7: {
            // For a NUL b NUL NUL the parts are a, b and an empty one; empty parts at the end are
            // dropped, which leaves "a\0b". An empty part in the middle stays and shows as two
            // separators in a row.
            std::vector<std::string_view> parts;
            std::size_t start = 0;
            while (start < bytes.size()) {
                std::size_t end = bytes.find('\0', start);
                // The last part may lack its NUL; it then runs to the end of the data.
                if (end == std::string_view::npos) end = bytes.size();
                parts.push_back(bytes.substr(start, end - start));
                start = end + 1;
            }
            while (!parts.empty() && parts.back().empty()) parts.pop_back();
            std::string text;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i) text += "\\0";
                text += parts[i];
            }
            return text;
        }
        default:
            break;
    }
    return hexText(bytes);
}

}  // namespace chromaset
