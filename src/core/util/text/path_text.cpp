// SPDX-License-Identifier: MIT
#include "core/util/text/path_text.h"

namespace chromaset {
namespace {

bool quotedAtBothEnds(std::string_view text) {
    return !text.empty() && text.front() == '"' && text.back() == '"';
}

}  // namespace

// Quotes come off first so that the separator lands inside them: with '/', "/a" in quotes becomes
// "/a/" in quotes. An empty path becomes the separator alone.
std::string ensureTrailingSeparator(std::string_view path, char separator) {
    const bool quoted = quotedAtBothEnds(path);
    std::string result = quoted ? quoteOrUnquote(path, kRemoveQuotes) : std::string(path);
    if (result.empty() || result.back() != separator) result.push_back(separator);
    return quoted ? quoteOrUnquote(result, kAddQuotes) : result;
}

std::string quoteOrUnquote(std::string_view text, int16_t mode) {
    if (mode == kAddQuotes) {
        // One quote at either end is enough to leave the text as it is, so adding quotes twice
        // does not double them. Empty text becomes a bare pair.
        if (!text.empty() && (text.front() == '"' || text.back() == '"')) return std::string(text);
        std::string quoted;
        quoted.reserve(text.size() + 2);
        quoted.push_back('"');
        quoted.append(text);
        quoted.push_back('"');
        return quoted;
    }
    // Every mode but kAddQuotes ends up here. A quote at one end only stays.
    if (!quotedAtBothEnds(text)) return std::string(text);
    // A lone quote is both the first and the last character: nothing is left of it.
    if (text.size() == 1) return std::string();
    return std::string(text.substr(1, text.size() - 2));
}

std::string fileNameOfPath(std::string_view path, char separator) {
    const size_t last = path.rfind(separator);
    if (last == std::string_view::npos) return std::string(path);
    return std::string(path.substr(last + 1));
}

bool isAbsolutePath(std::string_view path) {
#ifdef _WIN32
    // Drive-relative forms such as "C:" and "C:x" fail here, and so does "C:/x".
    return path.size() >= 3 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && path[2] == kPathSeparator;
#else
    return !path.empty() && path.front() == kPathSeparator;
#endif
}

std::string parentFolderOf(std::string_view path, char separator) {
    // Without this, the folder text "/a/b/" would give "/a/b" instead of "/a". The result carries
    // no trailing separator, and "/a" gives an empty text.
    if (!path.empty() && path.back() == separator) path.remove_suffix(1);
    const size_t last = path.rfind(separator);
    if (last == std::string_view::npos) return std::string();
    return std::string(path.substr(0, last));
}

}  // namespace chromaset
