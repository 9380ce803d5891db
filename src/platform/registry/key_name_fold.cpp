// SPDX-License-Identifier: MIT
// The case fold of key and value names, through ICU (loaded at the first name that is not
// ASCII).
#include <unicode/utf8.h>

#include <memory>

#include "core/util/text/ascii_case.h"
#include "platform/registry/key_names.h"
#include "platform/text/icu_runtime.h"

namespace chromaset {
namespace {

// Folds names to the form they are compared by. Pure ASCII and malformed UTF-8 go straight to
// asciiLower(); other text goes to ICU through a case map that a thread opens once and keeps. If
// ICU or the map cannot be had, or the folding fails, asciiLower() is the fallback, so foldName()
// reports no error to its caller.
struct CaseMapCloser {
    void operator()(UCaseMap* map) const { icuRuntime()->caseMapClose(map); }
};

UCaseMap* caseMap() {
    // A failed open is kept too: the thread then holds a null map and does not try again.
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        const IcuRuntime* icu = icuRuntime();
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(
            icu ? icu->caseMapOpen("", U_FOLD_CASE_DEFAULT, &status) : nullptr);
    }();
    return map.get();
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

bool isValidUtf8(std::string_view text) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

std::string foldName(std::string_view name) {
    // Most names are ASCII; fold those without ICU.
    if (isAscii(name) || !isValidUtf8(name)) return asciiLower(name);
    UCaseMap* map = caseMap();
    if (!map) return asciiLower(name);
    // Room for a name that triples: U+0390, two bytes, folds to six, within 2 * 3 + 4 = 10.
    std::string folded(name.size() * 3 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            icuRuntime()->utf8FoldCase(map, folded.data(), static_cast<int32_t>(folded.size()),
                                       name.data(), static_cast<int32_t>(name.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // ICU gave the length it needs, so the second and last attempt has room for it.
            folded.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status)) break;
        folded.resize(static_cast<std::size_t>(length));
        return folded;
    }
    return asciiLower(name);
}

}  // namespace chromaset
