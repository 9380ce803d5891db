// SPDX-License-Identifier: MIT
// Feeds a command line text to the path rules the start-up sequence applies to it. What
// holds for every text: a trailing separator is added once and only once, inside the quotes
// of a quoted path; quotes added come off again; a path is its parent folder, a separator and
// its file name; trimming leaves no blank at either end; a relative command line is made
// absolute under the current folder and an absolute or quoted one is kept.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/startup/startup_sequence.h"
#include "core/util/text/path_text.h"

namespace {

using namespace chromaset;

void check(bool holds) {
    if (!holds) std::abort();
}

bool quoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string folder = ensureTrailingSeparator(text, '/');
    check(ensureTrailingSeparator(folder, '/') == folder);
    const std::string inner = quoted(folder) ? folder.substr(1, folder.size() - 2) : folder;
    if (!quoted(text) && text != "\"") check(!inner.empty() && inner.back() == '/');

    if (text.empty() || (text.front() != '"' && text.back() != '"')) {
        const std::string added = quoteOrUnquote(text, kAddQuotes);
        check(added.size() == text.size() + 2);
        check(quoteOrUnquote(added, kRemoveQuotes) == text);
    }

    const std::string name = fileNameOfPath(text, '/');
    check(name.find('/') == std::string::npos);
    const size_t last = text.rfind('/');
    if (last != std::string::npos) {
        check(text.substr(0, last) + "/" + name == text);
        if (last + 1 < text.size()) check(parentFolderOf(text, '/') == text.substr(0, last));
    } else {
        check(name == text);
    }

    const std::string trimmed = trimBlanks(text);
    check(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    check(text.find(trimmed) != std::string::npos);

    const std::string absolute = absoluteCommandLine(text, "/current");
    if (text.empty() || text.front() == '/' || text.front() == '"') {
        check(absolute == text);
    } else {
        check(absolute == "/current/" + text);
    }
    return 0;
}
