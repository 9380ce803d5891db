// SPDX-License-Identifier: MIT
#include "file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace chromaset::sample {

// Puts generated bytes on disk through POSIX calls and adds up what folders hold, with write
// errors turned into exceptions that name the path. Folders must exist before files are written
// into them, as writeFile creates no parents. A folder that already exists is not an error.
void makeFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw std::runtime_error("cannot create folder " + folder.string() + ": " + ec.message());
    }
}

// Empty input skips the loop and leaves an empty file. A failure midway leaves the part already
// written on disk.
void writeFile(const fs::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
    }
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, at, left);
        // A signal came before any byte was written; the same call is simply made again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Saved first, because close can overwrite errno.
            const int error = errno;
            ::close(fd);
            throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(error));
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) {
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
    }
}

void writeFile(const fs::path& file, const std::vector<unsigned char>& bytes) {
    writeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string crlfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::uint64_t plainFilesSize(const fs::path& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
            total += entry.file_size();
        }
    }
    return total;
}

TreeCount countTree(const fs::path& root) {
    TreeCount count;
    // Links to folders are not descended into by default, so a link cannot lead the walk out of
    // the tree or round in a loop.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            ++count.folders;
        } else if (entry.is_regular_file()) {
            ++count.files;
            count.bytes += entry.file_size();
        }
    }
    return count;
}

}  // namespace chromaset::sample
