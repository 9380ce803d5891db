// The copy of one file into a new file, for paths that are already resolved: the caller has
// resolved the folders once, so no level is looked up again per file. copyFileData and
// replaceFileAtomically copy through it, and so does the staging copier.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace chromaset {

// What tells one state of a file from another: which file it is, its size and the times of
// its last change of content and of status.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct NewFileCopy {
    uint64_t bytes = 0;  // the bytes copied
    FileStamp source;    // the source as it was opened
};

// Copies the regular file `source` into the new file `destination` (which must not exist;
// never written through a link), in the kernel where the file system allows it (a shared
// extent, else copy_file_range, else reads and writes), keeping the permission bits. With
// `flush` the data reaches the disk before it returns. A failed copy leaves no destination
// file. Safe to call from several threads at once.
std::error_code copyToNewFile(const std::string& source, const std::string& destination, bool flush,
                              NewFileCopy& copied);
// The stamp of the file `path` names (links followed).
std::error_code stampOfFile(const std::string& path, FileStamp& stamp);

}  // namespace chromaset
