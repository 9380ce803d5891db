// SPDX-License-Identifier: MIT
#include "platform/log/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace chromaset {

std::FILE* openLogFile(const std::string& path, std::string& reason) {
    // Non-blocking from the start: opening a FIFO for writing would otherwise wait for a
    // reader (with O_NONBLOCK it fails at once with ENXIO instead).
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = errno == ENXIO ? "a FIFO with no reader" : std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (S_ISREG(st.st_mode)) {
        // A regular file never blocks a writer; the flag goes, so that writes are whole.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    // A FIFO or a terminal stays non-blocking: a reader that stops reading costs lines, not
    // the run.
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

namespace {

// Creates every missing folder of `path` (mode 0700); false with `reason` set.
bool createFolders(const std::string& path, std::string& reason) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = level + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

std::string defaultLogPath() {
    std::string state;
    if (const char* value = std::getenv("XDG_STATE_HOME"); value && value[0] == '/') {
        state = value;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        state = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    while (state.size() > 1 && state.back() == '/') state.pop_back();
    return state + "/chromaset/chromaset.log";
}

std::FILE* openBoundedLogFile(const std::string& path, uint64_t bound, std::string& reason) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !createFolders(path.substr(0, slash), reason)) {
        return nullptr;
    }
    std::FILE* file = openLogFile(path, reason);
    if (!file) return nullptr;
    const int fd = ::fileno(file);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        static_cast<uint64_t>(opened.st_size) <= bound) {
        return file;
    }
    // Under the lock, and only while the name still leads to the file opened: another run
    // that started at the same moment may have moved it already.
    if (::flock(fd, LOCK_EX) != 0) return file;
    struct stat named {};
    const bool same = ::stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
                      named.st_dev == opened.st_dev;
    if (same && ::rename(path.c_str(), (path + ".1").c_str()) == 0) {
        std::fclose(file);  // releases the lock
        return openLogFile(path, reason);
    }
    ::flock(fd, LOCK_UN);
    return file;
}

bool writeWholeFile(const std::string& path, const std::string& content, std::string& reason) {
    const auto writeAll = [&content](int fd) {
        size_t done = 0;
        while (done < content.size()) {
            const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
            if (written < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<size_t>(written);
        }
        return true;
    };
    // Never a FIFO or a device opened for writing without a reader: those are written in
    // place, without blocking.
    struct stat existing {};
    const bool special = ::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode);
    if (!special) {
        std::string temporary = path + ".XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd >= 0) {
            const bool written = writeAll(fd);
            ::fchmod(fd, 0644);
            const bool closed = ::close(fd) == 0;
            if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
            reason = std::strerror(errno);
            ::unlink(temporary.c_str());
        }
    }
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = errno == ENXIO ? "a FIFO with no reader" : std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd);
    if (!written) reason = std::strerror(errno);
    ::close(fd);
    return written;
}

}  // namespace chromaset
