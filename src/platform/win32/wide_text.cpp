// SPDX-License-Identifier: MIT
#include "platform/win32/wide_text.h"

#include <vector>

#include "platform/win32/windows_api.h"

namespace chromaset::win32 {

// Carries text between the program's UTF-8 and the UTF-16 of Windows, and turns system results
// into standard C++ values. The path and environment functions build on wide and narrow, while
// errorFromWin32 sorts system codes into portable conditions. The two process functions look a
// process up by its id and close the handle before returning.
std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

// Measures, then fills, as wide does. An unpaired surrogate becomes U+FFFD, so such a name does
// not survive the round trip. The last two arguments must stay null, since the call fails for
// CP_UTF8 otherwise.
std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

// Builds the "\\?\" form, which is not bound by MAX_PATH: "C:/a//./b" becomes "\\?\C:\a\b", and
// "\\srv\share\x" becomes "\\?\UNC\srv\share\x". If the system cannot make a path absolute, the
// text comes back without the prefix.
std::wstring longPath(std::string_view path) {
    std::wstring text = wide(path);
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    // Already in long form: only its slashes have been changed.
    if (text.starts_with(L"\\\\?\\")) return text;
    const bool drive = text.size() >= 3 && text[1] == L':' && text[2] == L'\\';
    const bool unc = text.starts_with(L"\\\\");
    if (!drive && !unc) {
        // A drive alone ("C:") or a relative path: made absolute by the system first.
        const DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
        if (needed == 0) return text;
        std::wstring full(needed, L'\0');
        const DWORD got = GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
        // The first call's count includes the NUL, a successful second call's does not. A result
        // of needed or more means the full path grew in between, for example through a change of
        // current directory.
        if (got == 0 || got >= needed) return text;
        full.resize(got);
        text = std::move(full);
        if (!(text.size() >= 3 && text[1] == L':') && !text.starts_with(L"\\\\")) return text;
    }
    // The long form takes every level literally: "." levels and doubled separators go here.
    const bool isUnc = text.starts_with(L"\\\\");
    // Skips the part of the root that the prefix below already supplies: the two backslashes of a
    // UNC path, or "C:\".
    const size_t rootEnd = isUnc ? 2 : 3;
    std::wstring out = isUnc ? L"\\\\?\\UNC\\" : L"\\\\?\\" + text.substr(0, 3);
    size_t start = rootEnd;
    bool first = true;
    // After the last level, start becomes size + 1 and ends the loop. A trailing backslash leaves
    // start equal to the size, which yields an empty level that is skipped.
    while (start <= text.size()) {
        size_t end = text.find(L'\\', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring_view level = std::wstring_view(text).substr(start, end - start);
        if (!level.empty() && level != L".") {
            if (!first) out += L'\\';
            out += level;
            first = false;
        }
        start = end + 1;
    }
    // A drive root keeps its backslash ("\\?\C:\"); other paths end without one.
    return out;
}

// Several codes share one condition, so a sharing violation can't be told from denied access
// afterwards. Unlisted codes become io_error.
std::error_code errorFromWin32(uint32_t code) {
    std::errc condition;
    switch (code) {
        case ERROR_SUCCESS:
            return {};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_NAME:
            condition = std::errc::no_such_file_or_directory;
            break;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            condition = std::errc::file_exists;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            condition = std::errc::permission_denied;
            break;
        case ERROR_WRITE_PROTECT:
            condition = std::errc::read_only_file_system;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            condition = std::errc::no_space_on_device;
            break;
        case ERROR_DIR_NOT_EMPTY:
            condition = std::errc::directory_not_empty;
            break;
        case ERROR_DIRECTORY:
            condition = std::errc::not_a_directory;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            condition = std::errc::filename_too_long;
            break;
        case ERROR_NOT_SAME_DEVICE:
            condition = std::errc::cross_device_link;
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            condition = std::errc::not_enough_memory;
            break;
        case ERROR_INVALID_PARAMETER:
            condition = std::errc::invalid_argument;
            break;
        default:
            condition = std::errc::io_error;
            break;
    }
    return std::make_error_code(condition);
}

// Call it straight after the failing function, before another Windows call can overwrite the
// thread's last error.
std::error_code lastError() {
    return errorFromWin32(GetLastError());
}

std::optional<std::string> environment(const char* name) {
    const std::wstring wideName = wide(name);
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(needed, L'\0');
    const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    // On success the count leaves out the NUL and is below needed. Otherwise the value grew
    // between the two calls, and it is reported as unset.
    if (got >= needed) return std::nullopt;
    value.resize(got);
    return narrow(value);
}

// Gives the creation time in FILETIME's 100-nanosecond units, or 0 if the process cannot be
// opened, has ended or cannot be queried.
uint64_t processStartTime(uint32_t processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    uint64_t start = 0;
    DWORD exitCode = 0;
    // A process that has ended can still be opened while a handle to it exists, so opening it does
    // not prove that it runs.
    if (GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE &&
        GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301.
        start = (uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    }
    CloseHandle(process);
    return start;
}

// OpenProcess reports ERROR_INVALID_PARAMETER for an id that no process has; any other failure to
// open counts as not gone. Once opened, the exit code decides.
bool processGone(uint32_t processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) {
        // Denied means it is there and belongs to someone else.
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return !running;
}

}  // namespace chromaset::win32
