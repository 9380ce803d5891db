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

// The records of one .qel file's text. Its first line that is neither blank nor a comment
// ("#") must be "model<TAB>NAME", or the file holds no records; every further such line of
// the form "set<TAB>SET<TAB>ICC<TAB>DENSITY<TAB>SPARE<TAB>PPD" is a record (missing trailing
// fields are empty, fields past the sixth are dropped). Lines end at LF, CRLF or CR; a
// UTF-8 byte-order mark is dropped.
std::vector<QelRecord> recordsOfQelText(std::string_view text);

// Every regular file of `folder` whose name ends in ".qel" (any case), in byte order of the
// names, read in turn; nothing when the folder is missing.
std::optional<std::vector<QelRecord>> recordsOfFolder(const std::filesystem::path& folder);

}  // namespace chromaset::qelinfo
