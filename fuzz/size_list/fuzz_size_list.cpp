// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a size list with the line bound the program uses, and checks what
// holds for every input: the table holds no more names than the file has lines with "=",
// every line kept can be looked up by its name and gives the size text of the first line of
// that name, and no line over the bound adds anything.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/tree/size_table.h"
#include "core/util/text/source_text_file.h"
#include "core/util/text/text_lines.h"

namespace {

std::string asciiFold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A small bound, so that the fuzzer meets it; the program's is larger.
    const size_t bound = size > 0 ? 1 + data[0] % 64 : chromaset::kSizeListBounds.lineBytes;
    chromaset::SizeTable table(asciiFold);
    chromaset::TextLineReader lines(bytes, bound);
    chromaset::addSizeLines(table, lines);

    chromaset::SizeTable firsts(asciiFold);
    chromaset::TextLineReader again(bytes, bound);
    std::string line;
    size_t withEquals = 0;
    while (again.readLine(line)) {
        if (line.size() > bound) std::abort();
        if (again.lastLineCut()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        ++withEquals;
        const std::string_view name = std::string_view(line).substr(0, equals);
        const bool first = firsts.add(name, line.substr(equals + 1));
        const auto text = table.sizeText(name);
        if (!text) std::abort();
        if (first && *text != line.substr(equals + 1)) std::abort();
    }
    if (table.size() > withEquals || table.size() != firsts.size()) std::abort();
    return 0;
}
