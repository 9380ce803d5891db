#include "platform/log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace chromaset
