// SPDX-License-Identifier: MIT
// The C interface over the .qel reader. The records of the last folder asked for are kept
// from the count to the fill, so the folder is read once; CleanUp frees them.
#include "qelinfo.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "qel_files.h"

namespace {

using chromaset::qelinfo::QelRecord;
using chromaset::qelinfo::recordsOfFolder;

constexpr size_t kFieldSize = 256;
constexpr size_t kRecordSize = kFieldSize * 6;

std::mutex cacheMutex;
std::optional<std::string> cachedFolder;
std::vector<QelRecord> cachedRecords;

// The records of `folder`, read again unless they are the ones kept; nothing when the
// folder is missing.
const std::vector<QelRecord>* recordsFor(const char* folder) {
    if (!folder) return nullptr;
    if (cachedFolder && *cachedFolder == folder) return &cachedRecords;
    std::optional<std::vector<QelRecord>> records = recordsOfFolder(folder);
    if (!records) return nullptr;
    cachedFolder = folder;
    cachedRecords = std::move(*records);
    return &cachedRecords;
}

bool isFolder(const char* path) {
    std::error_code error;
    return path && std::filesystem::is_directory(path, error);
}

void fillField(char* field, const std::string& text) {
    const size_t length = std::min(text.size(), kFieldSize);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, kFieldSize - length);
}

}  // namespace

extern "C" int32_t GetQelInfoCount(const char* outputDriversPath, const char* programPath) {
    try {
        if (!isFolder(outputDriversPath) || !isFolder(programPath)) return -1;
        std::lock_guard lock(cacheMutex);
        cachedFolder.reset();  // a count reads the folder as it is now
        const std::vector<QelRecord>* records = recordsFor(outputDriversPath);
        if (!records) return -1;
        return static_cast<int32_t>(std::min<size_t>(records->size(), INT32_MAX));
    } catch (...) {
        return -1;
    }
}

extern "C" int32_t GetQelInfo(const char* outputDriversPath, char* buffer, int32_t count) {
    try {
        if (!buffer || count < 1) return 0;
        std::lock_guard lock(cacheMutex);
        const std::vector<QelRecord>* records = recordsFor(outputDriversPath);
        if (!records) return -1;
        const size_t written = std::min(records->size(), static_cast<size_t>(count));
        for (size_t r = 0; r < written; ++r) {
            for (size_t f = 0; f < 6; ++f) {
                fillField(buffer + r * kRecordSize + f * kFieldSize, (*records)[r][f]);
            }
        }
        return static_cast<int32_t>(written);
    } catch (...) {
        return -1;
    }
}

extern "C" int32_t CleanUp(void) {
    std::lock_guard lock(cacheMutex);
    cachedFolder.reset();
    cachedRecords.clear();
    cachedRecords.shrink_to_fit();
    return 0;
}
