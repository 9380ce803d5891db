// SPDX-License-Identifier: MIT
#include "platform/win32/files/win32_file_system.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "platform/win32/text/win32_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace chromaset {
namespace {

using win32::lastError;
using win32::longPath;
using win32::narrow;
using win32::wide;

constexpr char kSep = '\\';

// An open handle, closed when it goes out of scope.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    // Both values mean "no handle": CreateFileW reports failure with INVALID_HANDLE_VALUE, other
    // Windows calls with null.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Takes `handle` in place of the one held.
    void reset(HANDLE handle) {
        // The old handle is closed first, so passing the handle already held would leave a closed
        // one behind.
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }
    // Ownership goes to the caller; the destructor then has nothing to close.
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes now; false when the close failed.
    bool close() {
        // Holding nothing counts as success. The handle is forgotten even when the close fails, so
        // the destructor does not close it a second time.
        const bool ok = !valid() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

  private:
    HANDLE handle_;
};

// A search handle of FindFirstFileExW.
class Search {
  public:
    explicit Search(HANDLE handle) : handle_(handle) {}
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search() {
        // Search handles need FindClose; CloseHandle is not valid for them, which is why Handle is
        // not used here.
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

bool isDotName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

std::string trimSeparators(std::string path) {
    // "C:\a\\" becomes "C:\a", but "C:\" keeps its separator, because "C:" alone means the current
    // folder of that drive. A single "\" stays as well.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') &&
           !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

// "C:\a\b" -> "C:\a"; "C:\a" -> "C:\"; "C:\" -> "C:\".
std::string folderPart(const std::string& path) {
    const std::string trimmed = trimSeparators(path);
    const size_t slash = trimmed.find_last_of("\\/");
    // A bare name has no folder part and so belongs to the current folder.
    if (slash == std::string::npos) return ".";
    if (slash == 2 && trimmed.size() >= 2 && trimmed[1] == ':') return trimmed.substr(0, 3);
    return trimmed.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::string trimmed = trimSeparators(path);
    const size_t slash = trimmed.find_last_of("\\/");
    // For a drive root such as "C:\" nothing follows the separator, and the name is empty.
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // "C:\" and "a" give "C:\a" without a doubled separator; an empty folder leaves the name
    // alone.
    if (!joined.empty() && joined.back() != kSep && joined.back() != '/') joined += kSep;
    joined += name;
    return joined;
}

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesW(longPath(path).c_str());
}

// Asks about the entry itself and does not follow links: a dangling link exists here, though
// kindAt calls it missing. A failure to read the attributes, whatever the cause, counts as not
// existing.
bool exists(const std::string& path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

// What the path names, links followed: a reparse point is opened to learn its target.
EntryKind kindAt(const std::string& path) {
    const std::wstring wide = longPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Without FILE_FLAG_OPEN_REPARSE_POINT the open goes through to the target, and
        // FILE_FLAG_BACKUP_SEMANTICS is needed because the target may be a folder.
        Handle target(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!target.valid()) return EntryKind::missing;  // a dangling link
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(target.get(), &info)) return EntryKind::other;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::folder
                                                                  : EntryKind::file;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
    return EntryKind::file;
}

// Clears the read-only attribute, so that a rename over the entry or its removal is allowed.
void makeWritable(const std::wstring& path) {
    // Reports nothing when it fails; the rename or removal that follows then returns its own
    // error.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
}

// After a rename: an entry whose new name does not start with "." is not hidden any more
// (it was hidden only for its staging or temporary name).
void showUnderFinalName(const std::string& to) {
    if (isDotName(nameOf(to))) return;
    const std::wstring path = longPath(to);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN)) {
        SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN});
    }
}

struct Listed {
    std::string name;
    DWORD attributes;
};

// Every entry of a folder less "." and "..", in byte order; false when it cannot be listed.
bool listFolder(const std::string& folder, std::vector<Listed>& entries) {
    // The list is emptied first, so on failure the caller does not see entries of an earlier
    // folder.
    entries.clear();
    std::wstring pattern = longPath(folder);
    if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    // FindExInfoBasic leaves out the short 8.3 names, which nobody reads here, and the large fetch
    // asks for bigger portions per call; both make long listings faster.
    Search search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH));
    // An ordinary folder lists at least "." and "..", but a drive root has neither, so "file not
    // found" means an empty root and is a success with no entries.
    if (!search.valid()) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring_view name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        entries.push_back({narrow(name), data.dwFileAttributes});
    } while (FindNextFileW(search.get(), &data));
    // The order in which Windows delivers entries depends on the file system; sorting makes the
    // result the same everywhere.
    std::sort(entries.begin(), entries.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return true;
}

bool hiddenOrSystem(const Listed& entry) {
    // The leading dot counts even when the attribute is not set, for instance on files that came
    // from another system.
    return isDotName(entry.name) ||
           (entry.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

// The spelling of `name` in `folder` on the disk, when an entry matches it.
std::optional<std::string> spellingOnDisk(const std::string& folder, const std::string& name) {
    // FindFirstFileExW treats these characters as wildcards and would return some other entry that
    // matches.
    if (name.find_first_of("*?") != std::string::npos) return std::nullopt;
    WIN32_FIND_DATAW data;
    Search search(FindFirstFileExW(longPath(joinPath(folder, name)).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0));
    if (!search.valid()) return std::nullopt;
    // Windows matches without regard to case and returns the stored name: asking for "DATA" gives
    // "Data" when the folder was created so. A short name such as "PROGRA~1" comes back as the
    // long one.
    return narrow(data.cFileName);
}

int64_t nanoseconds(LARGE_INTEGER time) {
    return static_cast<int64_t>(time.QuadPart) * 100;
}

// A file opened for reading, when it is a plain disk file.
std::error_code openForReading(const std::string& path, Handle& out) {
    // Sharing must include writing: a lock file is held open for writing by its run, and reading
    // its first line would otherwise fail with a sharing violation.
    Handle file(CreateFileW(longPath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) {
        // The code is saved at once, since kindAt makes system calls that replace it.
        const DWORD code = GetLastError();
        // A folder cannot be opened as a file.
        if (code == ERROR_ACCESS_DENIED && kindAt(path) == EntryKind::folder)
            return std::make_error_code(std::errc::is_a_directory);
        return win32::errorFromWin32(code);
    }
    // Names such as NUL or COM1 open successfully but are devices, where a read could wait without
    // end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return std::make_error_code(std::errc::invalid_argument);
    // `out` changes only on success; on the returns above, the local Handle closes what was
    // opened.
    out.reset(file.release());
    return {};
}

// Works on an open handle, so the stamp belongs to the file that is being read, even if its path
// is meanwhile given to another one.
std::error_code stampOfHandle(HANDLE file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(file, &info)) return lastError();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return std::make_error_code(std::errc::is_a_directory);
    stamp.device = info.dwVolumeSerialNumber;
    // Windows delivers the number in two 32-bit halves. The size below is joined the same way: a
    // high half of 1 and a low half of 0 are 4294967296 bytes.
    stamp.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // Only this call knows the change time; when it fails, the last write time stands in for both.
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        stamp.modifiedNs = nanoseconds(basic.LastWriteTime);
        stamp.changedNs = nanoseconds(basic.ChangeTime);
    } else {
        LARGE_INTEGER written;
        written.LowPart = info.ftLastWriteTime.dwLowDateTime;
        written.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
        stamp.modifiedNs = stamp.changedNs = nanoseconds(written);
    }
    return {};
}

// Returns at most `maxBytes` bytes, with `complete` true only when the end of the file was
// reached; nullopt means that opening or reading failed. `maxBytes` must be below SIZE_MAX because
// of the `room + 1` below.
std::optional<std::string> readAll(const std::string& path, size_t maxBytes, bool& complete) {
    complete = false;
    Handle file(INVALID_HANDLE_VALUE);
    if (openForReading(path, file)) return std::nullopt;
    std::string content;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const size_t room = maxBytes - content.size();
        DWORD got = 0;
        // One byte more than the limit is requested, to learn whether the file goes on. With a
        // limit of 256, a file of 300 bytes delivers 257 and is cut to 256 as incomplete. A file
        // of exactly 256 is followed by a read of 1 byte that returns 0, and is complete.
        const DWORD ask = static_cast<DWORD>(std::min(buffer.size(), room + 1));
        if (!ReadFile(file.get(), buffer.data(), ask, &got, nullptr)) return std::nullopt;
        if (got == 0) {
            complete = true;
            return content;
        }
        if (got > room) {
            content.append(buffer.data(), room);
            return content;
        }
        content.append(buffer.data(), got);
    }
}

// The path itself when it exists, else its nearest existing parent.
std::string nearestExisting(const std::string& path) {
    std::string current = trimSeparators(path);
    // Climbs one level at a time: for "C:\a\b\c" where only "C:\a" exists, it returns "C:\a". The
    // limit guards against a path that would not end.
    for (int level = 0; level < 4096; ++level) {
        if (exists(current)) return current;
        const std::string parent = folderPart(current);
        // At the top there is no parent left to try, so the result may be a path that does not
        // exist, such as the root of an absent drive.
        if (parent == current || parent == ".") return current;
        current = parent;
    }
    return current;
}

uint32_t ownProcessId() {
    return static_cast<uint32_t>(GetCurrentProcessId());
}

uint64_t ownStartTime() {
    // Determined once per process, because temporary names and the lock line must carry the same
    // number throughout a run. A random number takes its place when the system gives no start
    // time.
    static const uint64_t start = [] {
        const uint64_t time = win32::processStartTime(ownProcessId());
        return time ? time : uint64_t{std::random_device{}()};
    }();
    return start;
}

// Reads a number at the front of `text` and moves `text` past it: "4120-77" gives 4120 and leaves
// "-77". Without a digit it returns false and `text` stays as it was, but `value` is already 0.
bool readNumber(std::string_view& text, uint64_t& value, int base = 10) {
    value = 0;
    size_t digits = 0;
    // The largest 64-bit number has 20 decimal digits; digits after the twentieth stay in `text`,
    // where the callers' checks for the next character meet them.
    while (digits < text.size() && digits < 20) {
        const char c = text[digits];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        ++digits;
    }
    if (digits == 0) return false;
    text.remove_prefix(digits);
    return true;
}

// This mark also begins with kTemporaryPrefix, so isAbandonedTemporary has to rule it out
// separately.
constexpr std::string_view kStagingMark = ".chromaset-staging-";
constexpr std::string_view kTemporaryPrefix = ".chromaset-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// The process named by a lock file's name: ".chromaset-staging-<process id>-<token>.lock".
std::optional<uint32_t> processOfLockName(std::string_view name) {
    if (!name.starts_with(kStagingMark)) return std::nullopt;
    std::string_view rest = name.substr(kStagingMark.size());
    uint64_t id = 0;
    // Process ids have 32 bits and 0 is not an ordinary process, so such names are treated as
    // naming nobody. What follows the number is not checked.
    if (!readNumber(rest, id) || id == 0 || id > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<uint32_t>(id);
}

// The owner a lock file names in its first line: "process <id> <start time>".
bool ownerOfLockFile(const std::string& path, uint32_t& processId, uint64_t& start) {
    // The limit is enough for the first line; the lines that Win32FolderLock::record adds behind
    // it do not matter here.
    bool complete = false;
    const std::optional<std::string> content = readAll(path, 256, complete);
    if (!content) return false;
    std::string_view text(*content);
    if (!text.starts_with("process ")) return false;
    text.remove_prefix(8);
    uint64_t id = 0;
    if (!readNumber(text, id) || id == 0 || id > 0xFFFFFFFFu || !text.starts_with(' '))
        return false;
    text.remove_prefix(1);
    // `start` may be changed even when the result is false, while `processId` is set only on
    // success.
    if (!readNumber(text, start)) return false;
    processId = static_cast<uint32_t>(id);
    return true;
}

// True when the run that made the lock file at `path` has ended; false while it may live.
bool lockFileOrphaned(const std::string& path) {
    uint32_t processId = 0;
    uint64_t start = 0;
    if (ownerOfLockFile(path, processId, start)) {
        // The id alone would not do, since Windows gives ids of ended processes to new ones. If
        // the line says 4120 and process 4120 now has another start time, the owner is gone.
        return win32::processStartTime(processId) != start;
    }
    // A lock file whose line is not written yet (or was cut): its name names the process.
    const std::optional<uint32_t> named = processOfLockName(nameOf(path));
    // Without the line there is no start time to compare, so only the id counts. A file that names
    // no process in either place is taken as still held.
    return named && win32::processGone(*named);
}

// The lock file of a run: removed when the run ends normally; a killed run leaves it, and its
// first line tells a later run that its process is gone.
class Win32FolderLock : public FolderLock {
  public:
    // Takes over the open handle and keeps it for the life of the lock. The file must already
    // contain the owner's line.
    Win32FolderLock(HANDLE file, std::wstring path) : file_(file), path_(std::move(path)) {}
    Win32FolderLock(const Win32FolderLock&) = delete;
    Win32FolderLock& operator=(const Win32FolderLock&) = delete;
    ~Win32FolderLock() override {
        // The file is closed before it is deleted; with the handle still open, the name could
        // linger and block the next run's CREATE_NEW.
        file_.close();
        DeleteFileW(path_.c_str());
    }
    void record(std::string_view line) override {
        std::string text(line);
        // The text goes on at the handle's current position, behind the owner's line, which
        // therefore stays the first one.
        text += "\r\n";
        DWORD written = 0;
        // A note for people only: a failed write costs nothing but the note.
        WriteFile(file_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

  private:
    Handle file_;
    std::wstring path_;
};

// Copies from the current position of `in` to its end. `bytes` is added to, not set, so the caller
// starts it at 0; after an error it counts the full portions written.
std::error_code copyData(HANDLE in, HANDLE out, uint64_t& bytes) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return lastError();
        if (got == 0) return {};
        DWORD done = 0;
        // A write may take less than it was offered, so the rest is offered again.
        while (done < got) {
            DWORD put = 0;
            if (!WriteFile(out, buffer.data() + done, got - done, &put, nullptr))
                return lastError();
            // A write that succeeds without taking a byte would otherwise repeat forever.
            if (put == 0) return std::make_error_code(std::errc::io_error);
            done += put;
        }
        bytes += got;
    }
}

// Deletes as much as it can, contents first, and goes on after a failure. Success is judged at the
// end by whether the folder itself is gone.
bool removeTreeAt(const std::wstring& folder) {
    std::wstring pattern = folder + L"\\*";
    WIN32_FIND_DATAW data;
    {
        // The inner block closes the search before the folder is removed below; an open search
        // handle keeps the folder in use.
        Search search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, 0));
        if (search.valid()) {
            do {
                const std::wstring_view name(data.cFileName);
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + std::wstring(name);
                const DWORD attributes = data.dwFileAttributes;
                // A link to a folder is not entered, because that would delete the contents of its
                // target.
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                    // The result can be ignored: whatever is left below keeps this folder from
                    // being removed, and the last line reports that.
                    removeTreeAt(path);
                } else {
                    makeWritable(path);
                    // A link to a folder goes as a link.
                    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                        RemoveDirectoryW(path.c_str());
                    } else {
                        DeleteFileW(path.c_str());
                    }
                }
            } while (FindNextFileW(search.get(), &data));
        }
    }
    makeWritable(folder);
    RemoveDirectoryW(folder.c_str());
    return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// "C:\x" and "c:/x" pass. "C:x" does not, as it depends on the drive's current folder, and neither
// do relative or network paths.
bool isDrivePath(std::string_view path) {
    return path.size() >= 3 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string Win32FileSystem::foldedName(std::string_view name) const {
    return win32FoldName(name);
}

std::string Win32FileSystem::resolvePath(const std::string& path) const {
    // Other forms of path are returned as they came, separators included.
    if (!isDrivePath(path)) return path;
    // Each level in the spelling it has on the disk, as far as the levels exist.
    std::string resolved = path.substr(0, 2);
    // The drive letter keeps its case, and separators become backslashes: "c:/DATA//new" gives
    // "c:\Data\new" when the disk has "Data" and no "new".
    resolved += kSep;
    size_t start = 3;
    bool existing = true;
    // The condition allows start == size, as with "C:\" itself; that round finds an empty level
    // and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        const std::string level = path.substr(start, end - start);
        // Doubled separators produce empty levels, which are dropped.
        if (!level.empty()) {
            if (resolved.back() != kSep) resolved += kSep;
            std::optional<std::string> spelling;
            // The two dot names are kept as written. Since they get no spelling, `existing` turns
            // false, and the levels after them are taken as written too, without asking the disk.
            if (existing && level != "." && level != "..") {
                spelling = spellingOnDisk(resolved, level);
            }
            existing = existing && spelling.has_value();
            resolved += spelling ? *spelling : level;
        }
        start = end + 1;
    }
    const char last = path.back();
    // A separator at the end is kept, since it may mean something to the caller; a drive root
    // already has its own.
    if ((last == '\\' || last == '/') && resolved.back() != kSep) resolved += kSep;
    return resolved;
}

EntryKind Win32FileSystem::kindOf(const std::string& path) const {
    return kindAt(path);
}

bool Win32FileSystem::entryExists(const std::string& path) const {
    return exists(path);
}

// Finds out by starting a listing, since the attributes do not show whether this user may read the
// folder.
bool Win32FileSystem::canEnterFolder(const std::string& path) const {
    if (kindAt(path) != EntryKind::folder) return false;
    std::wstring pattern = longPath(path);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    Search search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, 0));
    // As in listFolder, "file not found" is an empty drive root, which can be entered.
    return search.valid() || GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Hidden and system entries are included. A folder that cannot be listed gives the same empty
// result as an empty one.
std::vector<std::string> Win32FileSystem::listNames(const std::string& folder) const {
    std::vector<Listed> entries;
    std::vector<std::string> names;
    if (!listFolder(folder, entries)) return names;
    for (Listed& entry : entries) names.push_back(std::move(entry.name));
    return names;
}

std::vector<std::string> Win32FileSystem::listFiles(const std::string& folder) const {
    std::vector<Listed> entries;
    std::vector<std::string> names;
    if (!listFolder(folder, entries)) return names;
    for (Listed& entry : entries) {
        if (hiddenOrSystem(entry)) continue;
        // A link to a folder usually carries the directory attribute as well and is dropped here
        // without opening its target.
        if (entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        // Links are the one case where the target must be opened, so ordinary files cost no extra
        // call. Dangling links are left out.
        if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            kindAt(joinPath(folder, entry.name)) != EntryKind::file)
            continue;
        names.push_back(std::move(entry.name));
    }
    return names;
}

std::vector<std::string> Win32FileSystem::listFolders(const std::string& folder) const {
    std::vector<std::string> names;
    for (FolderEntry& entry : listFoldersToEnter(folder)) names.push_back(std::move(entry.name));
    return names;
}

// Unlike listFiles, this keeps hidden and system folders. The flag of an entry says whether the
// folder can be listed.
std::vector<FolderEntry> Win32FileSystem::listFoldersToEnter(const std::string& folder) const {
    std::vector<Listed> entries;
    std::vector<FolderEntry> folders;
    if (!listFolder(folder, entries)) return folders;
    for (Listed& entry : entries) {
        const bool link = (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A link passes even without the directory attribute; kindAt decides below what it leads
        // to.
        if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !link) continue;
        // Built before the name is moved out of `entry`.
        const std::string path = joinPath(folder, entry.name);
        if (link) {
            if (kindAt(path) != EntryKind::folder) continue;
            // Whether the link's target can be listed, it alone can tell.
            folders.push_back({std::move(entry.name), canEnterFolder(path)});
            continue;
        }
        // A folder the listing shows can be entered; Windows has no search right of its own.
        folders.push_back({std::move(entry.name), true});
    }
    return folders;
}

// Returns 0 for a folder, a missing file and a failure alike, so 0 does not prove that the file is
// empty.
uint64_t Win32FileSystem::fileSize(const std::string& path) const {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(longPath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    // The attributes of a link describe the link, not its target, so the size is taken from the
    // opened file.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        Handle file(INVALID_HANDLE_VALUE);
        if (openForReading(path, file)) return 0;
        LARGE_INTEGER size;
        return GetFileSizeEx(file.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    }
    return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::error_code Win32FileSystem::stampOfFile(const std::string& path, FileStamp& stamp) const {
    // Reading attributes alone works even while another program holds the file without sharing.
    // The backup flag lets a folder open too, so that stampOfHandle can answer with
    // is_a_directory.
    Handle file(CreateFileW(longPath(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return lastError();
    return stampOfHandle(file.get(), stamp);
}

std::optional<std::string> Win32FileSystem::readFile(const std::string& path) const {
    bool complete = false;
    // One below SIZE_MAX, because readAll adds 1 to the room left: with SIZE_MAX the sum would
    // wrap to 0, the first read would ask for nothing, and the file would look empty.
    return readAll(resolvePath(path), SIZE_MAX - 1, complete);
}

std::optional<std::string> Win32FileSystem::readFileHead(const std::string& path, size_t maxBytes,
                                                         bool& complete) const {
    return readAll(resolvePath(path), maxBytes, complete);
}

// Makes a single level; a missing parent is an error. `created` is true only when this call made
// the folder, and `actual` receives its path in the spelling found on the disk.
std::error_code Win32FileSystem::createFolder(const std::string& path, bool& created,
                                              std::string& actual) {
    created = false;
    const std::string trimmed = trimSeparators(path);
    // A drive ("C:" or "C:\") is there when it can be looked at.
    if (trimmed.size() == 2 && trimmed[1] == ':') {
        actual = trimmed;
        // The separator is added because "C:" alone would ask about the drive's current folder
        // instead of its root.
        return exists(trimmed + kSep) ? std::error_code()
                                      : std::make_error_code(std::errc::no_such_file_or_directory);
    }
    const std::string parent = resolvePath(folderPart(trimmed));
    const std::string name = nameOf(trimmed);
    actual = joinPath(parent, name);
    if (const std::optional<std::string> spelling = spellingOnDisk(parent, name)) {
        actual = joinPath(parent, *spelling);
        return {};
    }
    const std::wstring wide = longPath(actual);
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
        const DWORD code = GetLastError();
        // Made meanwhile by someone else: it is there all the same.
        if (code == ERROR_ALREADY_EXISTS) return {};
        return win32::errorFromWin32(code);
    }
    if (isDotName(name)) {
        // CreateDirectoryW takes no attributes, so the mark is set afterwards. showUnderFinalName
        // takes it off again once the folder is renamed to a name without the dot.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    created = true;
    return {};
}

std::error_code Win32FileSystem::copyToNewFile(const std::string& source,
                                               const std::string& destination, bool flush,
                                               NewFileCopy& copied) {
    // Cleared first and filled only at the end, so a failed copy leaves no half-valid numbers.
    copied = {};
    Handle in(INVALID_HANDLE_VALUE);
    if (std::error_code error = openForReading(source, in)) return error;
    FileStamp stamp;
    // The stamp is taken before the first byte is read, from the same handle, so a change made
    // during the copy can show up as a difference from it.
    if (std::error_code error = stampOfHandle(in.get(), stamp)) return error;
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(in.get(), &info);
    // The new file keeps the source's read-only mark, as the permission bits are kept
    // elsewhere; a name that starts with "." is hidden.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) attributes = FILE_ATTRIBUTE_READONLY;
    if (isDotName(nameOf(destination))) {
        // FILE_ATTRIBUTE_NORMAL is valid only on its own and has to go before another attribute is
        // added.
        attributes = (attributes == FILE_ATTRIBUTE_NORMAL ? 0 : attributes) | FILE_ATTRIBUTE_HIDDEN;
    }
    const std::wstring target = longPath(destination);
    // CREATE_NEW fails when the name is taken, so no existing file is overwritten, and share mode
    // 0 keeps other programs out until the copy is finished. A file created read-only can still be
    // written through the handle that created it.
    Handle out(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!out.valid()) return lastError();
    uint64_t bytes = 0;
    std::error_code error = copyData(in.get(), out.get(), bytes);
    // The flush needs the open handle and so comes before the close.
    if (!error && flush && !FlushFileBuffers(out.get())) error = lastError();
    // The close stands first in the condition so that it runs after an error too; the earlier
    // error is the one reported.
    if (!out.close() && !error) error = lastError();
    if (error) {
        // The copy may have been created read-only, and Windows refuses to delete such a file.
        makeWritable(target);
        DeleteFileW(target.c_str());
        return error;
    }
    copied.bytes = bytes;
    copied.source = stamp;
    return {};
}

// Copies into a temporary file beside the destination, then renames it over the old file. The long
// step thus leaves the destination untouched, and the rename stays within one folder.
std::error_code Win32FileSystem::replaceFile(const std::string& source,
                                             const std::string& destination, FlushMode flush) {
    // Shared by all threads of the process, so two replacements at the same time get different
    // names. A name looks like ".chromaset-4120-77-0.tmp": process id, start time, counter.
    // isAbandonedTemporary reads these parts back, so both must change together.
    static std::atomic<uint64_t> counter{0};
    const std::string temporary =
        joinPath(folderPart(destination),
                 std::string(kTemporaryPrefix) + std::to_string(ownProcessId()) + "-" +
                     std::to_string(ownStartTime()) + "-" + std::to_string(counter.fetch_add(1)) +
                     std::string(kTemporarySuffix));
    NewFileCopy copied;
    if (std::error_code error =
            copyToNewFile(source, temporary, flush != FlushMode::none, copied)) {
        // Nothing to clean up: copyToNewFile has already removed its unfinished file.
        return error;
    }
    const std::wstring from = longPath(temporary);
    const std::wstring to = longPath(destination);
    // A read-only old copy is replaced too; a folder of that name is not.
    const DWORD old = GetFileAttributesW(to.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) &&
        !(old & FILE_ATTRIBUTE_REPARSE_POINT)) {
        makeWritable(from);
        DeleteFileW(from.c_str());
        return std::make_error_code(std::errc::is_a_directory);
    }
    makeWritable(to);
    // Write-through makes the call wait until the move is on the disk; without a flush mode that
    // wait is saved.
    const DWORD flags =
        MOVEFILE_REPLACE_EXISTING | (flush != FlushMode::none ? MOVEFILE_WRITE_THROUGH : DWORD{0});
    if (!MoveFileExW(from.c_str(), to.c_str(), flags)) {
        const std::error_code error = lastError();
        // makeWritable may have taken the read-only mark off a file that now stays in place after
        // all.
        if (old != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(to.c_str(), old);
        makeWritable(from);
        DeleteFileW(from.c_str());
        return error;
    }
    showUnderFinalName(destination);
    return {};
}

std::error_code Win32FileSystem::rename(const std::string& from, const std::string& to) {
    const std::wstring target = longPath(to);
    const DWORD old = GetFileAttributesW(target.c_str());
    // A read-only file would make the replacement fail; a folder cannot be replaced by this call,
    // so its attributes are left alone.
    if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY)) makeWritable(target);
    // MOVEFILE_COPY_ALLOWED is absent, so a move to another volume fails instead of turning into a
    // copy.
    if (!MoveFileExW(longPath(from).c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    showUnderFinalName(to);
    return {};
}

std::error_code Win32FileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when anything has the name, in any
    // letter case.
    if (!MoveFileExW(longPath(from).c_str(), longPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return lastError();
    }
    showUnderFinalName(to);
    return {};
}

std::error_code Win32FileSystem::removeFile(const std::string& path) {
    const std::wstring wide = longPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !link)
        return std::make_error_code(std::errc::is_a_directory);
    makeWritable(wide);
    // A link to a folder has to be removed as a folder; this takes the link and leaves its target
    // alone.
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str())
                                                                 : DeleteFileW(wide.c_str());
    return removed ? std::error_code() : lastError();
}

bool Win32FileSystem::removeTree(const std::string& folder) {
    // Trimmed because removeTreeAt appends "\*" to what it is given.
    const std::string resolved = trimSeparators(resolvePath(folder));
    // A folder that is already gone counts as removed.
    if (!exists(resolved)) return true;
    return removeTreeAt(longPath(resolved));
}

// A best effort that reports success in each case, so callers cannot take the result as proof that
// the volume was flushed.
std::error_code Win32FileSystem::syncFileSystemOf(const std::string& path) {
    const std::string existing = nearestExisting(path);
    if (!isDrivePath(existing)) return {};
    // Gives the device name of the volume, such as "\\.\C:". FlushFileBuffers needs a handle with
    // write access.
    const std::wstring volume = L"\\\\.\\" + wide(existing.substr(0, 2));
    Handle handle(CreateFileW(volume.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
    // Only an administrator may open a volume: the files' own flushes have to do otherwise.
    if (handle.valid()) FlushFileBuffers(handle.get());
    return {};
}

std::error_code Win32FileSystem::syncFolder(const std::string& folder) {
    // A folder's entries reach the disk with the rename that made them (write-through).
    (void)folder;
    return {};
}

uint64_t Win32FileSystem::fileSystemIdOf(const std::string& path) const {
    Handle handle(CreateFileW(longPath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) return 0;
    // 0 means "unknown" to the caller.
    return uint64_t{info.dwVolumeSerialNumber} + 1;
}

bool Win32FileSystem::freeSpaceOf(const std::string& path, uint64_t& bytes) const {
    // The path need not exist yet; its nearest existing parent answers for it.
    std::wstring folder = longPath(nearestExisting(path));
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    ULARGE_INTEGER available, total, free;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &free)) return false;
    // The space this user may still take, which a quota can make smaller than the free space of
    // the volume.
    bytes = available.QuadPart;
    return true;
}

std::string Win32FileSystem::newRunTag() {
    std::random_device random;
    // Eight hexadecimal digits and the closing null.
    char token[9];
    std::snprintf(token, sizeof token, "%08x", static_cast<unsigned>(random()));
    // The process id comes first because processOfLockName reads it from the front of what follows
    // the staging mark.
    return std::to_string(ownProcessId()) + "-" + token;
}

std::unique_ptr<FolderLock> Win32FileSystem::acquireFolderLock(const std::string& folder,
                                                               const std::string& lockName,
                                                               std::error_code& error) {
    const std::string path = joinPath(folder, lockName);
    const std::wstring wide = longPath(path);
    // Another run may take the name between the removal of an old lock and the next attempt, so
    // the loop tries again, but not without end.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // CREATE_NEW makes test and creation one step: of several runs, one gets the file. The
        // sharing lets others read the owner's line but not write to the file.
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = lastError();
            // Only a lock whose owner has ended is removed and tried again; a held lock, like
            // other errors, ends the attempt at once.
            if (GetLastError() == ERROR_FILE_EXISTS && removeUnheldLock(path)) continue;
            return nullptr;
        }
        // The first line names this process, for the runs that judge the lock later.
        const std::string owner = "process " + std::to_string(ownProcessId()) + " " +
                                  std::to_string(ownStartTime()) + "\r\n";
        DWORD written = 0;
        // A line cut short could name a wrong process or start time to later runs, so the lock is
        // given up.
        if (!WriteFile(file, owner.data(), static_cast<DWORD>(owner.size()), &written, nullptr) ||
            written != owner.size()) {
            error = lastError();
            CloseHandle(file);
            DeleteFileW(wide.c_str());
            return nullptr;
        }
        error.clear();
        // The handle passes to the lock object here; until this point each failure has to close it
        // by hand.
        return std::make_unique<Win32FolderLock>(file, wide);
    }
    if (!error) error = std::make_error_code(std::errc::resource_unavailable_try_again);
    return nullptr;
}

bool Win32FileSystem::lockOwnerGone(const std::string& folder, const std::string& lockName) const {
    const std::string path = joinPath(folder, lockName);
    // A lock file that is not there holds nothing, so its owner counts as gone.
    if (!exists(path)) return true;
    return lockFileOrphaned(path);
}

// True means that the name was free or has been freed; false, that the owner may still run or the
// file could not be deleted.
bool Win32FileSystem::removeUnheldLock(const std::string& lockPath) {
    const std::wstring wide = longPath(lockPath);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    if (!lockFileOrphaned(lockPath)) return false;
    makeWritable(wide);
    return DeleteFileW(wide.c_str()) != 0;
}

bool Win32FileSystem::isAbandonedTemporary(const std::string&, const std::string& name) const {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
    if (name.starts_with(kStagingMark)) return false;
    std::string_view rest(name);
    // What remains is the part between, as "4120-77-0" from ".chromaset-4120-77-0.tmp". The
    // lengths cannot go below zero: the prefix ends in "-" and the suffix begins with ".", so the
    // two cannot overlap in a short name.
    rest = rest.substr(kTemporaryPrefix.size(),
                       rest.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    uint64_t processId = 0, start = 0, counter = 0;
    if (!readNumber(rest, processId) || !rest.starts_with('-')) return false;
    rest.remove_prefix(1);
    if (!readNumber(rest, start) || !rest.starts_with('-')) return false;
    rest.remove_prefix(1);
    // Nothing may follow the counter. A file that merely resembles the pattern is not claimed as
    // ours.
    if (!readNumber(rest, counter) || !rest.empty()) return false;
    // Checked before the cast below, which would cut a larger number down to the id of some
    // unrelated process.
    if (processId == 0 || processId > 0xFFFFFFFFull) return false;
    // Gone, or its id taken by a process that started at another time.
    return win32::processStartTime(static_cast<uint32_t>(processId)) != start;
}

}  // namespace chromaset
