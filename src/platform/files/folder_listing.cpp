// Folder listings without hidden entries (a leading ".") and system entries (anything that is
// neither a regular file nor a folder once links are followed, a dangling link included).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

enum class Wanted { files, folders, all };

std::vector<std::string> listEntries(const std::string& folder, Wanted wanted) {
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
        if (wanted == Wanted::files ? isFile : isFolder) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> listFiles(const std::string& folder) {
    return listEntries(folder, Wanted::files);
}

std::vector<std::string> listFolders(const std::string& folder) {
    return listEntries(folder, Wanted::folders);
}

std::vector<std::string> listNames(const std::string& folder) {
    return listEntries(folder, Wanted::all);
}

}  // namespace chromaset::posix
