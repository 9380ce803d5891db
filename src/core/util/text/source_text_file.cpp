// SPDX-License-Identifier: MIT
#include "core/util/text/source_text_file.h"

#include "core/util/text/source_text.h"

namespace chromaset {
namespace {

// Drops an incomplete UTF-8 sequence at the end of `bytes`, where a bound has cut it.
void dropCutCharacter(std::string& bytes) {
    size_t start = bytes.size();
    size_t back = 0;
    // Steps back over the trailing continuation bytes to find the lead byte before them. The cap
    // keeps a long run of such bytes from being walked.
    while (start > 0 && back < 4 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    if (start == 0) return;
    const auto lead = static_cast<unsigned char>(bytes[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Bytes ending in E2 82 have one continuation byte where the lead calls for two, so both go. A
    // complete character stays.
    if (length > 1 && back + 1 < length) bytes.resize(start - 1);
}

std::string withThousands(size_t number) {
    std::string digits = std::to_string(number);
    // Working from the right keeps the positions still to come valid: 1048576 becomes 1048,576 and
    // then 1,048,576.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

SourceTextFile readSourceTextFile(const FileSystem& files, const std::string& path,
                                  std::string_view language, const TextDecoder& decoder,
                                  size_t maxBytes) {
    SourceTextFile result;
    bool complete = true;
    std::optional<std::string> bytes = files.readFileHead(path, maxBytes, complete);
    // The text stays unset here, which tells an unreadable file from an empty one.
    if (!bytes) return result;
    if (!complete) {
        result.cut = true;
        // Must come before decoding: half a character at the end would fail isValidUtf8, and a
        // UTF-8 file without a BOM would be read in the legacy code page.
        dropCutCharacter(*bytes);
    }
    result.text = decodeSourceText(*bytes, language, decoder);
    return result;
}

// At least one flag should be set, or the message names the file and says nothing about it. With
// lineCut alone and the default bounds it reads "has lines longer than 16,384 bytes, which were
// cut there."
std::string sourceTextLimitMessage(const std::string& path, bool fileCut, bool lineCut,
                                   SourceTextBounds bounds, std::string_view longLines) {
    std::string message = "The text file " + path;
    if (fileCut) {
        message += " is larger than " + withThousands(bounds.fileBytes) +
                   " bytes: only its first " + withThousands(bounds.fileBytes) + " bytes were read";
    }
    if (lineCut) {
        message += std::string(fileCut ? ", and" : " has") + " lines longer than " +
                   withThousands(bounds.lineBytes) + " bytes, which were " + std::string(longLines);
    }
    return message + ".";
}

}  // namespace chromaset
