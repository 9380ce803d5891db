// SPDX-License-Identifier: MIT
// The configuration file of the target application: one KEY=VALUE a line.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Every key with its values in file order; a key that occurs once is a list of one.
using ConfigEntries = std::map<std::string, std::vector<std::string>, std::less<>>;

struct ParseFailure {
    int line = 0;  // 1-based; 0 when the file as a whole could not be read
    std::string reason;
};

// Parses the text of a configuration file. Lines end at LF, CRLF or CR. Blank lines and
// lines whose first non-blank character is '#' or ';' are ignored. Every other line is
// KEY=VALUE: the key (trimmed of blanks and tabs) must not be empty, the value is kept as
// written after the first '='. A line without '=', with an empty key, with a NUL byte or
// that is not UTF-8 makes the whole text malformed.
std::optional<ConfigEntries> parseConfigText(const std::string& text, ParseFailure& failure);

// What tells one state of a file from another: a file replaced, rewritten or touched has
// another identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileIdentity& other) const;
};

// The identity of the file `path` names now; nullopt when it cannot be examined.
std::optional<FileIdentity> identityOf(const std::string& path);

// Reads and parses the file; nullopt (with the reason) when it is missing, unreadable or
// malformed. `identity` receives the identity of the file as it was read.
std::optional<ConfigEntries> readConfigFile(const std::string& path, ParseFailure& failure,
                                            FileIdentity* identity = nullptr);

}  // namespace quorvel
