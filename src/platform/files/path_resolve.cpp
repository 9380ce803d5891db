// SPDX-License-Identifier: MIT
// Case-insensitive resolution of every level of a path, standing in for a file system that
// ignores letter case.
#include <cerrno>
#include <string_view>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

struct Resolved {
    std::string path;
    bool exists;
};

std::string joined(const std::string& folder, std::string_view name) {
    std::string result = folder;
    if (result != "/") result.push_back('/');
    result.append(name);
    return result;
}

// Resolves from the end: a path that exists as written costs one lookup, and a new name in
// an existing folder one more and a listing of that folder. Once a level is missing, the
// levels below it cannot exist and are kept as written.
Resolved resolve(const std::string& path) {
    if (entryExists(path)) return {path, true};
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        if (path == "." || path == "..") return {path, false};
        if (auto variant = findCaseVariant("", path)) return {*variant, true};
        return {path, false};
    }
    const std::string name = path.substr(slash + 1);
    const Resolved parent = slash == 0 ? Resolved{"/", true} : resolve(path.substr(0, slash));
    const std::string candidate = joined(parent.path, name);
    // Empty, "." and ".." levels are kept as written and not looked up; the levels below
    // them still are.
    if (!parent.exists || name.empty() || name == "." || name == "..") {
        return {candidate, parent.exists};
    }
    if (parent.path != path.substr(0, slash) && entryExists(candidate)) {
        return {candidate, true};
    }
    if (auto variant = findCaseVariant(parent.path, name)) {
        return {joined(parent.path, *variant), true};
    }
    return {candidate, false};
}

}  // namespace

std::string resolvePath(const std::string& path) {
    if (path.empty()) return path;
    return resolve(path).path;
}

}  // namespace chromaset::posix
