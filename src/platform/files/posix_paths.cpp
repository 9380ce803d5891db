// SPDX-License-Identifier: MIT
#include "platform/files/posix_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/registry/key_names.h"

namespace chromaset::posix {

// Holds the name and path helpers the other POSIX file code builds on, keeping no state between
// calls. An empty folder means the current one: joinPath then adds no separator, and
// scanForCaseVariant lists ".".
std::string joinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (!result.empty() && result.back() != '/') result.push_back('/');
    result.append(name);
    return result;
}

std::string foldedName(std::string_view name) {
    return foldName(name);
}

std::optional<std::string> scanForCaseVariant(const std::string& folder, std::string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()),
                                            closedir);
    if (!dir) return std::nullopt;
    const std::string wanted = foldedName(name);
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        // readdir gives no fixed order, so the smallest match is kept: "README" wins over "readme"
        // whichever comes first. Testing the order first also spares folding names that could not
        // win.
        if (best && candidate >= *best) continue;
        if (foldedName(candidate) == wanted) best = std::string(candidate);
    }
    return best;
}

std::string folderPart(const std::string& path) {
    const size_t last = path.find_last_of('/');
    // No separator means a bare name, whose folder is the current one.
    if (last == std::string::npos) return ".";
    if (last == 0) return "/";
    return path.substr(0, last);
}

bool entryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace chromaset::posix
