#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "core/util/files/disk_util.h"

namespace chromaset {

std::error_code renameFolderIntoPlace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE: plain rename() would silently replace an empty folder of that name.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    return {errno, std::generic_category()};
}

}  // namespace chromaset
