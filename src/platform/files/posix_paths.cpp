#include "platform/files/posix_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/util/text/source_text.h"

namespace chromaset::posix {

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (!result.empty() && result.back() != '/') result.push_back('/');
    result.append(name);
    return result;
}

std::string foldedName(std::string_view name) {
    bool ascii = true;
    for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Full folding of ASCII is plain lower case; other text goes through ICU.
    if (ascii || !isValidUtf8(name)) {
        std::string result(name);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    text.foldCase();
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<std::string> findCaseVariant(const std::string& folder, std::string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()),
                                            closedir);
    if (!dir) return std::nullopt;
    const std::string wanted = foldedName(name);
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (best && candidate >= *best) continue;
        if (foldedName(candidate) == wanted) best = std::string(candidate);
    }
    return best;
}

FolderNames::FolderNames(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()),
                                            closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        exact_.insert(name);
        auto [it, added] = byFoldedName_.emplace(foldedName(name), name);
        if (!added && name < it->second) it->second = name;
    }
}

std::string FolderNames::spellingOf(const std::string& name) const {
    if (exact_.count(name)) return name;
    auto it = byFoldedName_.find(foldedName(name));
    return it == byFoldedName_.end() ? name : it->second;
}

std::string folderPart(const std::string& path) {
    const size_t last = path.find_last_of('/');
    if (last == std::string::npos) return ".";
    if (last == 0) return "/";
    return path.substr(0, last);
}

bool entryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace chromaset::posix
