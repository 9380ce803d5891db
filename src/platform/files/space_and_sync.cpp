// SPDX-License-Identifier: MIT
// Sizes, free space, flushing and removal of whole trees.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

// The path itself when it exists, else its nearest existing parent ("." for relative paths).
std::string nearestExisting(const std::string& path) {
    std::string current = resolvePath(path);
    while (!current.empty() && current != "/" && current != ".") {
        while (current.size() > 1 && current.back() == '/') current.pop_back();
        if (entryExists(current)) return current;
        current = folderPart(current);
    }
    return current.empty() ? "." : current;
}

}  // namespace

uint64_t fileSize(const std::string& path) {
    // The path as written first: a listed file's name is exact, and resolving costs a look-up.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && ::stat(resolvePath(path).c_str(), &st) != 0) return 0;
    return S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

std::error_code syncFileSystemOf(const std::string& path) {
    const int fd =
        ::open(nearestExisting(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code error;
    if (::syncfs(fd) != 0) error = lastError();
    ::close(fd);
    return error;
}

std::error_code syncFolder(const std::string& folder) {
    const int fd = ::open(resolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code error;
    if (::fsync(fd) != 0) error = lastError();
    ::close(fd);
    return error;
}

bool freeSpaceOf(const std::string& path, uint64_t& bytes) {
    struct statvfs info;
    if (::statvfs(nearestExisting(path).c_str(), &info) != 0) return false;
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}

bool removeTree(const std::string& folder) {
    std::string target = resolvePath(folder);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    if (target.empty() || target == "/") return false;
    std::error_code error;
    std::filesystem::remove_all(target, error);
    if (error && entryExists(target)) {
        // Folders without write permission block the removal of their entries: open them up
        // (never following links) and try once more.
        std::filesystem::recursive_directory_iterator it(
            target, std::filesystem::directory_options::skip_permission_denied, error);
        ::chmod(target.c_str(), 0700);
        for (; !error && it != std::filesystem::recursive_directory_iterator();
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                ::chmod(it->path().c_str(), 0700);
            }
        }
        std::filesystem::remove_all(target, error);
    }
    return !entryExists(target);
}

}  // namespace chromaset::posix
