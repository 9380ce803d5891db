// SPDX-License-Identifier: MIT
// Folder listings without hidden entries (a leading ".") and system entries (anything that is
// neither a regular file nor a folder once links are followed, a dangling link included).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

enum class Wanted { files, folders, all };

// The names the listing wants, in byte order; with `enterable`, in the listing's order and
// each with whether it may be entered, as access(X_OK) on its path tells it.
std::vector<std::string> listEntries(const std::string& folder, Wanted wanted,
                                     std::vector<bool>* enterable = nullptr) {
    std::vector<std::string> names;
    // An empty path names no folder (it is what a name refused as outside input leaves).
    if (folder.empty()) return names;
    const std::string resolved = resolvePath(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(resolved.c_str()), closedir);
    if (!dir) return names;
    const int dirFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (wanted == Wanted::all) {
            names.emplace_back(name);
            continue;
        }
        if (wanted == Wanted::files && isHiddenName(name)) continue;
        // The entry's type from the listing where the file system gives it; links and
        // unknown types are looked up, following links.
        bool isFile = entry->d_type == DT_REG;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
            isFile = S_ISREG(st.st_mode);
            isFolder = S_ISDIR(st.st_mode);
        }
        if (wanted == Wanted::files ? isFile : isFolder) {
            names.emplace_back(name);
            if (enterable) enterable->push_back(faccessat(dirFd, entry->d_name, X_OK, 0) == 0);
        }
    }
    // With the answers, the caller sorts the names and their answers together.
    if (!enterable) std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> listFiles(const std::string& folder) {
    return listEntries(folder, Wanted::files);
}

std::vector<std::string> listFolders(const std::string& folder) {
    return listEntries(folder, Wanted::folders);
}

std::vector<FolderEntry> listFoldersToEnter(const std::string& folder) {
    std::vector<bool> enterable;
    std::vector<std::string> names = listEntries(folder, Wanted::folders, &enterable);
    std::vector<FolderEntry> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        entries.push_back({std::move(names[i]), enterable[i]});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::vector<std::string> listNames(const std::string& folder) {
    return listEntries(folder, Wanted::all);
}

}  // namespace chromaset::posix
