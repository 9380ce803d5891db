// SPDX-License-Identifier: MIT
#include "config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace quorvel {
namespace {

using Values = std::vector<std::string>;

// A configuration file is a few lines; anything this large is not one.
constexpr off_t kLargestFile = 16 * 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Gives a view into the caller's text, valid only as long as that text. For nothing but blanks,
// the first loop runs to the end and the result is empty.
std::string_view trimmed(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Shared by identityOf and readConfigFile, so that identities taken by path and from an open file
// can be compared. The Windows branch knows whole seconds only.
FileIdentity identityFrom(const struct stat& status) {
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
#ifdef _WIN32
    identity.modified = {status.st_mtime, 0};
    identity.changed = {status.st_ctime, 0};
#else
    identity.modified = status.st_mtim;
    identity.changed = status.st_ctim;
#endif
    return identity;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // The lead byte tells the length and gives the top bits; each following byte adds six. C3
        // A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length;
        uint32_t point;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which would otherwise read past the end when the text
        // stops inside a sequence.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length: the smallest code point that needs that many bytes. C0 AF decodes to
        // 0x2F, below the 0x80 for two bytes, and is refused as overlong.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link gives the identity of the file it leads to.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return identityFrom(status);
}

// The first malformed line ends the parse, and the entries gathered so far are dropped. `failure`
// is written only then. An empty text is well-formed and gives an empty map.
std::optional<ConfigEntries> parseConfigText(const std::string& whole, ParseFailure& failure) {
    const std::string_view text = whole;
    ConfigEntries entries;
    size_t start = 0;
    // A UTF-8 byte-order mark at the start is not part of the first key.
    if (text.starts_with("\xEF\xBB\xBF")) start = 3;
    int lineNumber = 0;
    while (start < text.size()) {
        // A last line without a line end is still parsed; it runs to the end of the text.
        const size_t end = text.find_first_of("\r\n", start);
        std::string_view line;
        if (end == std::string::npos) {
            line = text.substr(start);
            start = text.size();
        } else {
            line = text.substr(start, end - start);
            start = end + 1;
            // Takes CRLF as one line end. Otherwise the LF would count as a blank line of its own
            // and the reported line numbers would run ahead.
            if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        }
        // Counted before the skip below, so blank and comment lines are included in the number a
        // failure reports.
        ++lineNumber;

        const std::string_view content = trimmed(line);
        // Skipping comes before the NUL and UTF-8 checks, so a comment in another encoding does
        // not make the file malformed.
        if (content.empty() || content.front() == '#' || content.front() == ';') continue;
        const auto fail = [&](const std::string& reason) {
            failure = {lineNumber, reason};
            return std::nullopt;
        };
        if (line.find('\0') != std::string_view::npos) return fail("a NUL byte in the line");
        if (!isUtf8(line)) return fail("the line is not UTF-8 text");
        // Only the first '=' separates: "a = b=c" gives the key "a" and the value " b=c", its
        // leading blank kept.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fail("no '=' between key and value");
        const std::string_view key = trimmed(line.substr(0, equals));
        if (key.empty()) return fail("the key before '=' is empty");
        // The map's transparent comparison looks the view up directly; a string is made only for a
        // key not seen before. A repeated key adds to its list.
        auto found = entries.find(key);
        if (found == entries.end()) found = entries.emplace(std::string(key), Values{}).first;
        found->second.emplace_back(line.substr(equals + 1));
    }
    return entries;
}

std::optional<ConfigEntries> readConfigFile(const std::string& path, ParseFailure& failure,
                                            FileIdentity* identity) {
#ifdef _WIN32
    // The path is UTF-8; Windows opens in binary mode only when asked.
    const int fd = ::_wopen(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(),
                            _O_RDONLY | _O_BINARY);
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (fd < 0) {
        failure = {0, std::strerror(errno)};
        return std::nullopt;
    }
    std::string content;
    struct stat status {};
    // Collects the reason instead of returning, so that every outcome passes the single close
    // below.
    std::string problem;
    const bool examined = ::fstat(fd, &status) == 0;
    // Taken from the open descriptor, so it describes the file being read even if the path is
    // replaced meanwhile. It is filled in before the checks, so a refused file has its identity
    // reported too.
    if (examined && identity) *identity = identityFrom(status);
    if (!examined) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = "not a regular file";
    } else if (status.st_size > kLargestFile) {
        problem = "larger than " + std::to_string(kLargestFile) + " bytes";
    } else {
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            // A read interrupted by a signal is tried again, not treated as an error.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                problem = std::strerror(errno);
                break;
            }
            if (got == 0) break;
            content.append(block, static_cast<size_t>(got));
            // The size check above holds only for the moment of opening; this one stops a file
            // that grows while it is read, at most one block past the limit.
            if (content.size() > static_cast<size_t>(kLargestFile)) {
                problem = "larger than " + std::to_string(kLargestFile) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    if (!problem.empty()) {
        failure = {0, problem};
        return std::nullopt;
    }
    return parseConfigText(content, failure);
}

}  // namespace quorvel
