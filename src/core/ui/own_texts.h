// SPDX-License-Identifier: MIT
// Texts of our own: those no start-up text file carries a line for (the free-space line, the
// free-space message). Each is a pattern in English with numbered places (%1, %2, ...) that
// the core fills in; a front end may give the pattern in the user's language first.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace chromaset {

// Gives a pattern in the user's language; the English pattern where there is none.
using OwnTextTranslator = std::function<std::string(std::string_view pattern)>;

// `pattern` translated (when a translator is given) with %1 ... %9 replaced by `values`, in
// their order; a place without a value stays as it is.
std::string ownText(const OwnTextTranslator& translate, std::string_view pattern,
                    std::initializer_list<std::string_view> values = {});

}  // namespace chromaset
