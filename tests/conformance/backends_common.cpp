// SPDX-License-Identifier: MIT
#include <fstream>
#include <random>

#include "backends.h"
#include "core/util/text/path_text.h"

namespace chromaset::conformance {

// Shared helpers of the conformance tests: a scratch folder for each test and plain file access
// through std::filesystem and streams. Paths travel as UTF-8 strings and pass through fsPath on
// their way to the standard library, so names outside ASCII do not depend on the code page.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

Scratch::Scratch() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("chromaset-conformance-" + std::to_string(random()));
        std::error_code error;
        // False also when the name is already taken, so another number is tried and no existing
        // folder is adopted.
        if (std::filesystem::create_directory(candidate, error)) {
            // Links in the temporary path are resolved here, so paths built from path_ can be
            // compared with paths the backend resolves.
            path_ = utf8Of(std::filesystem::canonical(candidate));
            return;
        }
    }
    std::abort();
}

Scratch::~Scratch() {
    std::error_code ignored;
    // Files a test made read-only get their permissions back first, since they could block the
    // removal. Errors are ignored: a destructor must not throw.
    for (auto it = std::filesystem::recursive_directory_iterator(fsPath(path_), ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(fsPath(path_), ignored);
}

// With "/tmp/s" as the folder and "/" as separator, "a/b.txt" gives "/tmp/s/a/b.txt".
std::string Scratch::operator/(std::string_view relative) const {
    std::string joined = path_;
    joined += kPathSeparator;
    for (const char c : relative) joined += c == '/' ? kPathSeparator : c;
    return joined;
}

void writeFile(const std::string& path, const std::string& content) {
    std::error_code ignored;
    std::filesystem::create_directories(fsPath(path).parent_path(), ignored);
    // Binary, so that "\r\n" in a test's text reaches the disk unchanged.
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(fsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setReadOnly(const std::string& path, bool readOnly) {
    using std::filesystem::perms;
    std::filesystem::permissions(
        fsPath(path), perms::owner_write | perms::group_write | perms::others_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

}  // namespace chromaset::conformance
