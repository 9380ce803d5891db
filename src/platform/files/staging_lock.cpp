// SPDX-License-Identifier: MIT
// Locks that tell the staging entries of a live run from those a dead run left behind: flock
// on a file, which the kernel releases when the holder dies; and the run tags they carry.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

bool sameFile(int fd, const std::string& path) {
    struct stat open;
    struct stat named;
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

namespace {

// A lock file held with flock; the kernel drops the lock when the process dies, however it
// dies.
class FlockedFile : public FolderLock {
  public:
    FlockedFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    FlockedFile(const FlockedFile&) = delete;
    FlockedFile& operator=(const FlockedFile&) = delete;
    // Removes the lock file, then releases the lock.
    ~FlockedFile() override {
        if (sameFile(fd_, path_)) ::unlink(path_.c_str());
        ::close(fd_);
    }
    void record(std::string_view line) override {
        std::string text(line);
        text += '\n';
        // A note for people only: a failed write costs nothing but the note.
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            done += static_cast<size_t>(put);
        }
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<FolderLock> acquireLock(const std::string& folder, const std::string& lockName,
                                        std::error_code& error) {
    const std::string final = joinPath(folder, lockName);
    // The file is made and locked under a provisional name and only then given its final
    // name, so that no other run ever sees the final name unlocked while this run lives.
    const std::string provisional = final + "-new";
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd =
            ::open(provisional.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = lastError();
            if (errno == EEXIST) {
                removeUnheldLock(provisional);
                continue;
            }
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, provisional) ||
            ::renameat2(AT_FDCWD, provisional.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) !=
                0 ||
            !sameFile(fd, final)) {
            // Another run took the provisional file away as stale in the moment between
            // its creation and its lock; try again.
            error = lastError();
            ::close(fd);
            continue;
        }
        error.clear();
        return std::make_unique<FlockedFile>(fd, final);
    }
    if (!error) error = std::make_error_code(std::errc::resource_unavailable_try_again);
    return nullptr;
}

bool lockOwnerGone(const std::string& folder, const std::string& lockName) {
    const std::string path = joinPath(folder, lockName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return gone;
}

bool removeUnheldLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, lockPath)) {
        removed = ::unlink(lockPath.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

bool processGone(long processId) {
    if (processId <= 0) return false;
    if (processId > 0x7fffffffL) return true;  // no process id is that large
    return ::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH;
}

uint64_t fileSystemIdOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_dev);
}

std::string newRunTag() {
    std::random_device random;
    char token[9];
    std::snprintf(token, sizeof token, "%08x", static_cast<unsigned>(random()));
    return std::to_string(::getpid()) + "-" + token;
}

}  // namespace chromaset::posix
