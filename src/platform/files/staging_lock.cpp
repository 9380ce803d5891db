// The POSIX side of the staging locks: flock on a file, which the kernel releases when the
// holder dies.
#include "core/util/files/staging_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace chromaset {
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

std::string stagingLockName(const std::string& runTag) {
    return ".chromaset-staging-" + runTag + ".lock";
}

StagingLock StagingLock::acquire(const std::string& folder, const std::string& runTag,
                                 std::error_code& error) {
    const std::string final = folder + "/" + stagingLockName(runTag);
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
            return {};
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
        StagingLock lock;
        lock.fd_ = fd;
        lock.path_ = final;
        return lock;
    }
    if (!error) error = std::make_error_code(std::errc::resource_unavailable_try_again);
    return {};
}

StagingLock::StagingLock(StagingLock&& other) noexcept : fd_(other.fd_), path_(other.path_) {
    other.fd_ = -1;
}

StagingLock& StagingLock::operator=(StagingLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

StagingLock::~StagingLock() {
    release();
}

void StagingLock::release() {
    if (fd_ < 0) return;
    if (sameFile(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

bool stagingOwnerGone(const std::string& folder, const std::string& runTag) {
    const std::string path = folder + "/" + stagingLockName(runTag);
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

}  // namespace chromaset
