// SPDX-License-Identifier: MIT
// The columns a UTF-8 text takes on a terminal, and cutting it to a number of columns without
// ever splitting a character: East Asian wide and fullwidth characters take two columns,
// combining marks and format characters none, everything else one. Bytes that are not UTF-8
// count one column each and are never joined to their neighbours.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chromaset {

std::size_t displayWidth(std::string_view text);

// `text` whole when it fits in `columns`; otherwise its start and its end around "...", the
// end kept as long as the start (the file name at the end stays in sight), at most `columns`
// wide.
std::string elideToWidth(std::string_view text, std::size_t columns);

}  // namespace chromaset
