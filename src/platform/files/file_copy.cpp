// SPDX-License-Identifier: MIT
// Copying file data in the kernel where the file system allows it, into new files and in
// replacing a file through a temporary file and a rename; reading a whole file.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/util/text/event_log.h"
#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

// An open descriptor, closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports a failure of the close (a late write error on some file systems).
    std::error_code close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code() : lastError();
    }

  private:
    int fd_;
};

// The largest read of a plain copy; a smaller file gets a buffer of its own size.
constexpr size_t kReadChunk = size_t{1} << 20;

// One buffer per copy thread, kept from file to file and never cleared (a read fills what a
// write then takes): a copy of many small files costs no allocation and no zero-filling each.
// It grows to what the largest file so far needs, up to kReadChunk.
char* copyBuffer(size_t& size, uint64_t fileSize) {
    thread_local std::unique_ptr<char[]> buffer;
    thread_local size_t capacity = 0;
    // One byte more than the file holds, so that the read that meets its end is the second.
    const size_t wanted =
        static_cast<size_t>(std::min<uint64_t>(fileSize + 1, static_cast<uint64_t>(kReadChunk)));
    const size_t rounded = std::max<size_t>((wanted + 4095) / 4096 * 4096, 4096);
    if (capacity < rounded) {
        buffer.reset(new char[rounded]);
        capacity = rounded;
    }
    size = capacity;
    return buffer.get();
}

// Copies everything from `in`'s offset to its end, adding the bytes copied to `bytes`.
// `size` is the source's size as opened, to size the buffer.
std::error_code copyByReadWrite(int in, int out, uint64_t size, uint64_t& bytes) {
    size_t capacity = 0;
    char* buffer = copyBuffer(capacity, size);
    for (;;) {
        const ssize_t got = ::read(in, buffer, capacity);
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (got == 0) return {};
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            done += put;
        }
        bytes += static_cast<uint64_t>(got);
    }
}

// The file a copy writes: its descriptor, its folder's path and, once learnt, its device.
struct Destination {
    int fd;
    std::string_view folder;
    std::optional<dev_t> device;
};

// What the kernel refused between two devices (source, destination), learnt once per pair
// so that later files go straight to what works: a reflink, then copy_file_range.
class RefusalMemory {
  public:
    enum Refused : unsigned { clone = 1, copyRange = 2 };

    // What is refused between a source on `sourceDevice` and `out`. The destination's device
    // is learnt only once some pair has a refusal on record, so that copies between devices
    // that refuse nothing cost no extra call.
    unsigned refusedFor(dev_t sourceDevice, Destination& out) {
        std::lock_guard lock(mutex_);
        if (pairs_.empty() || !learnDevice(out)) return 0;
        const auto it = pairs_.find({sourceDevice, *out.device});
        return it == pairs_.end() ? 0 : it->second;
    }
    bool refused(dev_t sourceDevice, dev_t outDevice, Refused what) {
        std::lock_guard lock(mutex_);
        const auto it = pairs_.find({sourceDevice, outDevice});
        return it != pairs_.end() && (it->second & what) != 0;
    }
    void record(dev_t sourceDevice, Destination& out, Refused what) {
        if (!learnDevice(out)) return;
        std::lock_guard lock(mutex_);
        pairs_[{sourceDevice, *out.device}] |= what;
    }

  private:
    // The destination's device: the copy thread's last one when its file went into the same
    // folder (a folder's files are copied one after another), else asked of the descriptor.
    static bool learnDevice(Destination& out) {
        if (out.device) return true;
        thread_local std::string lastFolder;
        thread_local dev_t lastDevice = 0;
        if (!out.folder.empty() && out.folder == lastFolder) {
            out.device = lastDevice;
            return true;
        }
        struct stat st;
        if (::fstat(out.fd, &st) != 0) return false;
        out.device = st.st_dev;
        lastFolder.assign(out.folder);
        lastDevice = st.st_dev;
        return true;
    }

    std::mutex mutex_;
    std::map<std::pair<dev_t, dev_t>, unsigned> pairs_;
};

RefusalMemory& refusals() {
    static RefusalMemory memory;
    return memory;
}

// Below this size a shared extent saves nothing worth a system call: the data fit in a few
// blocks, and copy_file_range shares extents by itself where the file system can.
constexpr uint64_t kCloneFrom = 64 * 1024;

// True for the errors with which the kernel refuses a way of copying between two files
// (rather than failing the copy).
bool isRefusal(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOTTY || error == EBADF || error == EPERM;
}

// Copies everything from `in`'s offset to its end: a reflink when the file system shares
// blocks, else copy_file_range, else plain reads and writes; what the kernel refused for this
// pair of devices is not asked again. `size` is the source's size as opened; the copy stops
// once it has that many bytes (a file that grows meanwhile is told by its stamp), so that a
// small file costs one copy_file_range.
std::error_code copyBytes(int in, dev_t inDevice, Destination& destination, uint64_t size,
                          uint64_t& bytes) {
    const int out = destination.fd;
    const unsigned refused = refusals().refusedFor(inDevice, destination);
    if (size >= kCloneFrom && !(refused & RefusalMemory::clone)) {
        if (::ioctl(out, FICLONE, in) == 0) {
            bytes = size;
            return {};
        }
        if (isRefusal(errno)) {
            refusals().record(inDevice, destination, RefusalMemory::clone);
        }
    }
    if (refused & RefusalMemory::copyRange) return copyByReadWrite(in, out, size, bytes);
    bool first = true;
    for (;;) {
        if (size > 0 && bytes >= size) return {};
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (copied > 0) {
            first = false;
            bytes += static_cast<uint64_t>(copied);
            continue;
        }
        if (copied == 0) {
            // Some file systems (procfs and the like) report 0 at once for files with data;
            // read them instead.
            return first ? copyByReadWrite(in, out, size, bytes) : std::error_code();
        }
        if (errno == EINTR) continue;
        if (isRefusal(errno)) {
            // Refused before any byte: the pair is remembered. Later in the file (a rare
            // partial refusal) only this file falls back.
            if (first) {
                refusals().record(inDevice, destination, RefusalMemory::copyRange);
            }
            return copyByReadWrite(in, out, size, bytes);
        }
        return lastError();
    }
}

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace

namespace {

// The umask, read once: reading it means setting it, so it is set straight back.
mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

}  // namespace

std::error_code copyToNewFile(const std::string& source, const std::string& destination, bool flush,
                              NewFileCopy& copied) {
    copied = {};
    // Non-blocking open, so that a FIFO named as source cannot hang the copy.
    Descriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) return lastError();
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return lastError();
    if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    // O_NONBLOCK means nothing to a regular file, so the descriptor is used as it is.

    // Created with the source's permission bits; only where the umask took some away are
    // they set again.
    const mode_t mode = st.st_mode & 0777;
    Descriptor out(::open(destination.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (out.get() < 0) return lastError();
    uint64_t bytes = 0;
    Destination target{out.get(),
                       std::string_view(destination).substr(0, destination.find_last_of('/') + 1),
                       std::nullopt};
    std::error_code error =
        copyBytes(in.get(), st.st_dev, target, static_cast<uint64_t>(st.st_size), bytes);
    if (!error && (mode & processUmask()) != 0 && ::fchmod(out.get(), mode) != 0) {
        error = lastError();
    }
    if (!error && flush && ::fdatasync(out.get()) != 0) error = lastError();
    const std::error_code closeError = out.close();
    if (!error) error = closeError;
    if (error) {
        ::unlink(destination.c_str());
        return error;
    }
    copied.bytes = bytes;
    copied.source = stampOf(st);
    return {};
}

bool copyRangeRefused(uint64_t sourceDevice, uint64_t destinationDevice) {
    return refusals().refused(static_cast<dev_t>(sourceDevice),
                              static_cast<dev_t>(destinationDevice), RefusalMemory::copyRange);
}

std::error_code stampOfFile(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return lastError();
    stamp = stampOf(st);
    return {};
}

std::error_code replaceFile(const std::string& from, const std::string& to, FlushMode flush) {
    if (to.empty() || to.back() == '/') return std::make_error_code(std::errc::is_a_directory);
    const std::string folder = folderPart(to);

    std::string temporary;
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = replacementTemporaryName(folder);
        NewFileCopy copied;
        error = copyToNewFile(from, temporary, flush != FlushMode::none, copied);
        if (error != std::errc::file_exists) break;
    }
    if (error) return error;
    if (::rename(temporary.c_str(), to.c_str()) != 0) {
        error = lastError();
        if (::unlink(temporary.c_str()) == 0) {
            logEvent("cleanup", "removed " + temporary);
        } else {
            logEvent("cleanup", temporary + " could not be removed: " + lastError().message());
        }
        return error;
    }
    if (flush == FlushMode::fileDataAndFolder) return syncFolder(folder);
    return {};
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes, bool& complete) {
    complete = false;
    // Non-blocking open and a regular-file check, so that a FIFO cannot hang the reader.
    Descriptor in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) return std::nullopt;
    struct stat st;
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string content;
    // The size as opened sizes the buffer once; a file that grows meanwhile is still read
    // only up to the bound.
    content.reserve(
        static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), maxBytes)));
    char buffer[65536];
    for (;;) {
        const size_t room = maxBytes - content.size();
        // One byte more than there is room for tells a longer file from one that fits.
        const size_t want = std::min(sizeof buffer, room + 1);
        const ssize_t got = ::read(in.get(), buffer, want);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        const size_t taken = std::min(static_cast<size_t>(got), room);
        content.append(buffer, taken);
        if (taken < static_cast<size_t>(got)) return content;  // more than maxBytes
    }
    complete = true;
    return content;
}

std::optional<std::string> readFile(const std::string& path) {
    bool complete = false;
    return readFile(path, std::numeric_limits<size_t>::max() - 1, complete);
}

}  // namespace chromaset::posix
