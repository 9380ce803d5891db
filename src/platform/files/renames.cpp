// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {

std::error_code renameNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE: plain rename() would silently replace an empty folder of that name.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    return {errno, std::generic_category()};
}

std::error_code renameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    return {errno, std::generic_category()};
}

}  // namespace chromaset::posix
