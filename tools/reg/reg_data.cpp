#include "reg_data.h"

#include <cstdio>
#include <vector>

namespace chromaset {
namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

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

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole number, decimal or after 0x hexadecimal, up to `max`.
bool parseNumber(std::string_view text, uint64_t max, uint64_t& number) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && lower(text[1]) == 'x') {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    number = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base) return false;
        if (number > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return true;
}

std::string littleEndian(uint64_t number, int bytes) {
    std::string data(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return data;
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

}  // namespace

bool parseRootedKey(std::string_view text, RegRoot& root, std::string& path) {
    const std::size_t slash = text.find('\\');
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
    if (type < std::size(kTypeNames)) return kTypeNames[type];
    char text[32];
    std::snprintf(text, sizeof text, "REG_0x%X", type);
    return text;
}

std::optional<uint32_t> typeFromName(std::string_view name) {
    for (uint32_t type = 0; type < std::size(kTypeNames); ++type)
        if (equalsNoCase(name, kTypeNames[type])) return type;
    return std::nullopt;
}

bool dataFromText(uint32_t type, std::string_view text, std::string_view separator,
                  std::string& bytes, std::string& error) {
    bytes.clear();
    switch (type) {
        case 1:  // REG_SZ
        case 2:  // REG_EXPAND_SZ
            bytes.assign(text);
            bytes.push_back('\0');
            return true;
        case 7: {  // REG_MULTI_SZ
            if (separator.empty()) separator = "\\0";
            std::size_t start = 0;
            while (!text.empty() && start <= text.size()) {
                std::size_t end = text.find(separator, start);
                if (end == std::string_view::npos) end = text.size();
                const std::string_view part = text.substr(start, end - start);
                if (part.empty() && end != text.size()) {
                    error = "REG_MULTI_SZ data may not hold an empty string";
                    return false;
                }
                if (!part.empty()) {
                    bytes.append(part);
                    bytes.push_back('\0');
                }
                start = end + separator.size();
            }
            bytes.push_back('\0');
            return true;
        }
        case 4:     // REG_DWORD
        case 11: {  // REG_QWORD
            uint64_t number = 0;
            const bool dword = type == 4;
            if (text.empty()) text = "0";
            if (!parseNumber(text, dword ? 0xFFFFFFFFull : ~0ull, number)) {
                error = std::string("the data \"") + std::string(text) + "\" is not valid for " +
                        typeName(type) + " (a number from 0 to " +
                        (dword ? "4294967295" : "18446744073709551615") + ", decimal or 0x hex)";
                return false;
            }
            bytes = littleEndian(number, dword ? 4 : 8);
            return true;
        }
        default:
            if (text.size() % 2 != 0) {
                error = "the data of " + typeName(type) + " must be hex digits, two per byte";
                return false;
            }
            for (std::size_t i = 0; i < text.size(); i += 2) {
                const int high = hexDigit(text[i]);
                const int low = hexDigit(text[i + 1]);
                if (high < 0 || low < 0) {
                    error = "the data of " + typeName(type) + " must be hex digits, two per byte";
                    return false;
                }
                bytes.push_back(static_cast<char>(high * 16 + low));
            }
            return true;
    }
}

std::string displayData(uint32_t type, std::string_view bytes) {
    char number[32];
    switch (type) {
        case 1:
        case 2:
            return std::string(bytes.substr(0, bytes.find('\0')));
        case 4:
            if (bytes.size() != 4) break;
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
            for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
            std::snprintf(number, sizeof number, "0x%llx", value);
            return number;
        }
        case 7: {
            std::vector<std::string_view> parts;
            std::size_t start = 0;
            while (start < bytes.size()) {
                std::size_t end = bytes.find('\0', start);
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

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (point < kMinimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

}  // namespace chromaset
