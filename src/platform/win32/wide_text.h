// SPDX-License-Identifier: MIT
// What every Win32 backend shares: UTF-8 and UTF-16 texts, the long-path form of a path, and
// Win32 error codes as the portable error conditions the core compares against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace chromaset::win32 {

// UTF-16 text of UTF-8 bytes; bytes that are not UTF-8 become U+FFFD.
std::wstring wide(std::string_view utf8);
// UTF-8 text of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

// The path in the form that lifts the 260-character limit: "\\?\C:\..." for a drive path,
// "\\?\UNC\server\share\..." for a network path. Separators become backslashes, "." levels
// and repeated separators go (the form takes the path literally). A relative path is made
// absolute first.
std::wstring longPath(std::string_view path);

// A Win32 error code (GetLastError) as an error_code whose condition is the matching
// std::errc where there is one, so that `error == std::errc::file_exists` holds for
// ERROR_ALREADY_EXISTS and ERROR_FILE_EXISTS.
std::error_code errorFromWin32(uint32_t code);
// errorFromWin32(GetLastError()).
std::error_code lastError();

// An environment variable as UTF-8; nothing when it is not set.
std::optional<std::string> environment(const char* name);

// The identity of a process that a reused process id does not share: its creation time, in
// 100 ns units since 1601. Nothing (0) when the process is gone or cannot be asked.
uint64_t processStartTime(uint32_t processId);
// True when no process with this id runs (an exited one that someone still holds open counts
// as gone).
bool processGone(uint32_t processId);

}  // namespace chromaset::win32
