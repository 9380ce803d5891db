// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a source text file: decodes them in a language picked by the first
// byte, splits the result into lines, and checks what holds for every input: the decoded
// text is valid UTF-8, valid UTF-8 without a BOM comes back unchanged, no line holds a
// carriage return, and the lines with their line ends rebuild the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/util/text/source_text.h"
#include "core/util/text/text_lines.h"
#include "platform/text/icu_text_decoder.h"

namespace {

constexpr std::string_view kLanguages[] = {
    "English", "Japanese", "Chinese",    "Korean",    "Traditional Chinese",
    "Thai",    "Polish",   "Russian",    "Greek",     "Turkish",
    "Hebrew",  "Arabic",   "Lithuanian", "Vietnamese"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view language = kLanguages[data[0] % std::size(kLanguages)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string text =
        chromaset::decodeSourceText(bytes, language, chromaset::IcuTextDecoder());
    if (!chromaset::isValidUtf8(text)) std::abort();
    if (chromaset::isValidUtf8(bytes) && bytes.substr(0, 3) != "\xEF\xBB\xBF" && text != bytes) {
        std::abort();
    }

    // The raw bytes, as the reader sees them.
    chromaset::TextLineReader reader{std::string(bytes)};
    std::string line;
    size_t consumed = 0;
    while (reader.readLine(line)) {
        if (line.find('\r') != std::string::npos) std::abort();
        if (bytes.substr(consumed, line.size()) != line) std::abort();
        consumed += line.size();
        if (consumed < bytes.size()) {
            if (bytes[consumed] != '\r') std::abort();
            ++consumed;
            if (consumed < bytes.size() && bytes[consumed] == '\n') ++consumed;
        }
    }
    if (consumed != bytes.size()) std::abort();
    return 0;
}
