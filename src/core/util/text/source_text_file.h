// Reading an installation source's text file within bounds: at most kSourceTextFileBytes of
// it are read, whatever its size, and the decoded text is what the line reader then takes.
// The source is outside input: a file of one line of a gigabyte must cost no more than a few
// times what is kept of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/util/files/file_system.h"
#include "core/util/text/text_decoder.h"

namespace chromaset {

// What is read of a source text file, at most (1 MiB).
inline constexpr size_t kSourceTextFileBytes = size_t{1} << 20;
// What is kept of one of its lines, at most (16 KiB).
inline constexpr size_t kSourceTextLineBytes = size_t{16} << 10;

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
// the lines used (`lineCut`).
std::string sourceTextLimitMessage(const std::string& path, bool fileCut, bool lineCut);

}  // namespace chromaset
