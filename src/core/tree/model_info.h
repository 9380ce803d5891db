// SPDX-License-Identifier: MIT
// The records of the model-information library: six text fields of 256 bytes each, one
// record of 1,536 bytes after the other in one buffer. A field's text ends at its first NUL;
// a text of 256 bytes fills its field and has none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chromaset {

inline constexpr size_t kModelInfoFieldSize = 256;
inline constexpr size_t kModelInfoFieldCount = 6;
inline constexpr size_t kModelInfoRecordSize = kModelInfoFieldSize * kModelInfoFieldCount;
// Record counts and indexes are 16-bit: a larger count from the library is taken as this.
inline constexpr int kMaxModelInfoCount = 32767;

struct ModelInfoRecord {
    std::string modelName;
    std::string setName;
    std::string iccFolderName;
    std::string densityFolderName;
    std::string spareText;  // carried, never read
    std::string ppdFileName;

    // The key of the record's set node: the model name followed by the set name.
    std::string setKey() const { return modelName + setName; }
};

// The text of one field: its bytes up to the first NUL, at most the field's 256.
std::string modelInfoField(const char* field);
// Record `index` of a buffer of records.
ModelInfoRecord modelInfoRecordAt(const char* buffer, size_t index);

}  // namespace chromaset
