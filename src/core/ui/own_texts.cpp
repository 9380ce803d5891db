// SPDX-License-Identifier: MIT
#include "core/ui/own_texts.h"

#include <vector>

namespace chromaset {

// Translates the pattern first and then fills its places in one pass, so a "%1" inside an inserted
// value stays literal.
std::string ownText(const OwnTextTranslator& translate, std::string_view pattern,
                    std::initializer_list<std::string_view> values) {
    const std::string text = translate ? translate(pattern) : std::string(pattern);
    const std::vector<std::string_view> args(values);
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        // Only one digit is read: "%10" gives the first value followed by "0". A "%" at the end is
        // copied as it is.
        if (text[at] == '%' && next >= '1' && next <= '9' &&
            static_cast<size_t>(next - '1') < args.size()) {
            out += args[static_cast<size_t>(next - '1')];
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}

}  // namespace chromaset
