/*
 * Copies one regular file into a new one through descriptors opened once, trying the cheapest way
 * first. copyNewFile checks the opened source, creates the target exclusively and hands both to
 * copyBytes, which tries a clone, then copy_file_range, and turns to copyByReadWrite only while
 * both file positions are still at the start. Errors travel up as errno values, and one that comes
 * after the target was created removes it again.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/install/staging_file_copy.h"

namespace chromaset {
namespace {

// Must be called before any further system call, a close included, since that may overwrite errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

std::error_code copyByReadWrite(int in, int out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (got == 0) return {};
        // A write may take less than it was given: of 1000 bytes read, a write of 600 leaves 400,
        // sent from offset 600 in the next pass.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            done += put;
        }
    }
}

std::error_code copyBytes(int in, int out, uint64_t size) {
    if (size == 0) return {};
    if (::ioctl(out, FICLONE, in) == 0) return {};
    uint64_t copied = 0;
    for (;;) {
        // Null offsets make the kernel use and advance both file positions, so each pass goes on
        // where the last one stopped.
        const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (done > 0) {
            copied += static_cast<uint64_t>(done);
            continue;
        }
        // Some file systems report 0 at once for files that have data; read those instead.
        if (done == 0) return copied == 0 ? copyByReadWrite(in, out) : std::error_code();
        if (errno == EINTR) continue;
        // Once bytes have been copied, the same codes count as real errors.
        if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                            errno == EOPNOTSUPP || errno == EBADF || errno == EPERM)) {
            return copyByReadWrite(in, out);
        }
        return lastError();
    }
}

}  // namespace

std::error_code copyNewFile(const std::string& source, const std::string& destination,
                            uint64_t& bytes) {
    bytes = 0;
    // Non-blocking, so that a FIFO put in the source's place cannot hang the copy.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return lastError();
    struct stat st;
    std::error_code error;
    // Asked of the open descriptor, so the type checked is that of the very file copied, even if
    // the path is replaced meanwhile.
    if (::fstat(in, &st) != 0) {
        error = lastError();
    } else if (!S_ISREG(st.st_mode)) {
        error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                         : std::errc::invalid_argument);
    }
    if (error) {
        ::close(in);
        return error;
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    // O_EXCL fails on a name that exists, so the unlink below is reached only for a file created
    // here. Mode 0600 keeps other users out until the copy is complete.
    const int out = ::open(destination.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (out < 0) {
        error = lastError();
        ::close(in);
        return error;
    }
    error = copyBytes(in, out, static_cast<uint64_t>(st.st_size));
    // Unlike the mode given to open, this one is not cut by the umask. Set-user-ID and
    // set-group-ID are dropped: 04755 becomes 0755.
    if (!error &&
        ::fchmod(out, st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) != 0) {
        error = lastError();
    }
    // Some file systems report a failed write only at close; an earlier error takes precedence.
    if (::close(out) != 0 && !error) error = lastError();
    ::close(in);
    if (error) {
        ::unlink(destination.c_str());
        return error;
    }
    bytes = static_cast<uint64_t>(st.st_size);
    return {};
}

}  // namespace chromaset
