// SPDX-License-Identifier: MIT
// Reading the .qel files of an OutputDrivers folder into records.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chromaset::qelinfo {

// One profile set of one model: model, set, ICC folder, density folder, spare, PPD file.
using QelRecord = std::array<std::string, 6>;

// The files are outside input, so what is kept of them is bounded: a field's first 256
// bytes (all that its buffer takes), at most 32,768 records in all (one more than the
// program ever asks for, so that it still learns there are more), files of at most 16 MiB (a
// larger one is passed over with a line on standard error).
inline constexpr size_t kKeptFieldBytes = 256;
inline constexpr size_t kMaxRecords = 32768;
inline constexpr size_t kLargestQelFile = size_t{16} << 20;

// The records of one .qel file's text. Its first line that is neither blank nor a comment
// ("#") must be "model<TAB>NAME", or the file holds no records; every further such line of
// the form "set<TAB>SET<TAB>ICC<TAB>DENSITY<TAB>SPARE<TAB>PPD" is a record (missing trailing
// fields are empty, fields past the sixth are dropped). Lines end at LF, CRLF or CR; a
// UTF-8 byte-order mark is dropped.
std::vector<QelRecord> recordsOfQelText(std::string_view text, size_t maxRecords = kMaxRecords);

// Every regular file of `folder` whose name ends in ".qel" (any case), in byte order of the
// names, read in turn; nothing when the folder is missing.
std::optional<std::vector<QelRecord>> recordsOfFolder(const std::filesystem::path& folder);

}  // namespace chromaset::qelinfo
