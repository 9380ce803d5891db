// SPDX-License-Identifier: MIT
// Reading an installation source's text file within bounds: at most kSourceTextFileBytes of
// it are read, whatever its size, and the decoded text is what the line reader then takes.
// The source is outside input: a file of one line of a gigabyte must cost no more than a few
// times what is kept of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/files/file_system.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

// What is read of a source text file, at most, and what is kept of one of its lines.
struct SourceTextBounds {
    size_t fileBytes;
    size_t lineBytes;
};
// The start-up texts: 24 lines of captions and messages.
inline constexpr SourceTextBounds kStartupTextBounds{size_t{1} << 20, size_t{16} << 10};
// The size lists: a folder name and a number a line, for ten times as many folders as the
// tree can show (32,767 sets).
inline constexpr SourceTextBounds kSizeListBounds{size_t{16} << 20, size_t{4} << 10};
inline constexpr size_t kSourceTextFileBytes = kStartupTextBounds.fileBytes;
inline constexpr size_t kSourceTextLineBytes = kStartupTextBounds.lineBytes;

struct SourceTextFile {
    std::optional<std::string> text;  // UTF-8; nothing when the file cannot be read
    bool cut = false;                 // the file is longer than what was read
};

// The file's first `maxBytes` bytes, decoded as decodeSourceText decodes (source_text.h). A
// character that the bound cuts in two is left out whole.
SourceTextFile readSourceTextFile(const FileSystem& files, const std::string& path,
                                  std::string_view language, const TextDecoder& decoder,
                                  size_t maxBytes = kSourceTextFileBytes);

// The message about a file whose reading the bounds cut short: the file (`fileCut`) or one of
// the lines used (`lineCut`); `longLines` says what became of those lines.
std::string sourceTextLimitMessage(const std::string& path, bool fileCut, bool lineCut,
                                   SourceTextBounds bounds = kStartupTextBounds,
                                   std::string_view longLines = "cut there");

}  // namespace chromaset
