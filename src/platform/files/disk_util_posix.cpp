// The installer's file helpers over the POSIX file system. They never raise and report no
// more than their 1/0 or -1/0 result.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/util/files/disk_util.h"
#include "core/util/text/event_log.h"
#include "platform/files/posix_paths.h"

namespace chromaset {
namespace {

bool isEnterableFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool isPlainFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Replaces one file and logs it; false when the copy failed (the old copy is then whole).
bool copyOneFile(const std::string& source, const std::string& destination) {
    if (posix::replaceResolvedFile(source, destination, FlushMode::none)) return false;
    logEvent("copy", source + " -> " + destination);
    return true;
}

}  // namespace

int16_t fileExists(const std::string& path) {
    try {
        if (path.empty() || path.back() == '/') return 0;
        const std::string resolved = resolveExistingPath(path);
        if (posix::isHiddenName(fileNameOfPath(resolved, '/'))) return 0;
        return isPlainFile(resolved) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int16_t folderExists(const std::string& path) {
    try {
        if (path.empty() || path.front() != '/') return 0;
        return isEnterableFolder(resolveExistingPath(path)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int16_t createFolderPath(const std::string& path) {
    try {
        if (path.empty()) return 0;
        const std::string full = ensureTrailingBackslash(path, '/');
        // Each level is resolved against what exists, so that a level present in another
        // letter case is reused instead of created beside it.
        std::string built = full.front() == '/' ? "/" : "";
        size_t position = built.size();
        while (position < full.size()) {
            const size_t next = full.find('/', position);
            const std::string level = full.substr(position, next - position);
            position = next + 1;
            if (level.empty()) continue;
            std::string candidate = built + level;
            if (level != "." && level != ".." && !posix::entryExists(candidate)) {
                if (auto variant = posix::findCaseVariant(built, level)) {
                    candidate = built + *variant;
                } else if (::mkdir(candidate.c_str(), 0777) == 0) {
                    logEvent("folder", candidate);
                }
            }
            built = candidate + "/";
        }
        return isEnterableFolder(built) ? -1 : 0;
    } catch (...) {
        return 0;
    }
}

void copyFolderFiles(const std::string& source, const std::string& destination) {
    try {
        createFolderPath(destination);
        const std::string from = ensureTrailingBackslash(resolveExistingPath(source), '/');
        const std::string to = ensureTrailingBackslash(resolveExistingPath(destination), '/');
        const std::vector<std::string> names = listFolderFiles(from);
        if (names.empty()) return;
        // One listing of the destination gives the spelling each copy reuses.
        const posix::FolderNames existing(to);
        for (const std::string& name : names) {
            copyOneFile(from + name, to + existing.spellingOf(name));
        }
    } catch (...) {
    }
}

void copyFileToFolder(const std::string& sourceFile, const std::string& destinationFolder) {
    try {
        const std::string destination =
            ensureTrailingBackslash(destinationFolder, '/') + fileNameOfPath(sourceFile, '/');
        // The old copy is deleted only when nothing can take its place; otherwise the new copy
        // replaces it in one rename, so that a failed copy leaves it whole.
        if (!isPlainFile(resolveExistingPath(sourceFile))) {
            deleteFile(destination);
            return;
        }
        copyOneFile(resolveExistingPath(sourceFile), resolveExistingPath(destination));
    } catch (...) {
    }
}

void deleteFile(const std::string& path) {
    try {
        if (path.empty() || path.back() == '/') return;
        const std::string resolved = resolveExistingPath(path);
        struct stat st;
        if (::lstat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
        // Permission bits do not guard against unlinking; a read-only file goes too.
        ::unlink(resolved.c_str());
    } catch (...) {
    }
}

}  // namespace chromaset
