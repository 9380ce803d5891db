// SPDX-License-Identifier: MIT
// The case fold of key and value names, through ICU.
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

#include "core/util/text/ascii_case.h"
#include "platform/registry/key_names.h"

namespace chromaset {
namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* caseMap() {
    thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapCloser>(
            ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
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
    std::string folded(name.size() * 3 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucasemap_utf8FoldCase(map, folded.data(), static_cast<int32_t>(folded.size()),
                                  name.data(), static_cast<int32_t>(name.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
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
