// SPDX-License-Identifier: MIT
#include "core/tree/model_info.h"

#include <cstring>

namespace chromaset {

// The search stops at the field's end, so a full field without a NUL does not run into the next
// one. A leading NUL gives an empty string.
std::string modelInfoField(const char* field) {
    const void* nul = std::memchr(field, '\0', kModelInfoFieldSize);
    const size_t length =
        nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : kModelInfoFieldSize;
    return std::string(field, length);
}

// Does no bounds check: the buffer must hold at least index + 1 records. Record 2 starts at byte
// 3072, its ppdFileName at 3072 + 1280 = 4352.
ModelInfoRecord modelInfoRecordAt(const char* buffer, size_t index) {
    const char* record = buffer + index * kModelInfoRecordSize;
    ModelInfoRecord r;
    r.modelName = modelInfoField(record);
    r.setName = modelInfoField(record + kModelInfoFieldSize);
    r.iccFolderName = modelInfoField(record + 2 * kModelInfoFieldSize);
    r.densityFolderName = modelInfoField(record + 3 * kModelInfoFieldSize);
    r.spareText = modelInfoField(record + 4 * kModelInfoFieldSize);
    r.ppdFileName = modelInfoField(record + 5 * kModelInfoFieldSize);
    return r;
}

}  // namespace chromaset
