// SPDX-License-Identifier: MIT
// A model-information library that fills every byte of every field (no NUL anywhere) and
// reports 40,000 records, more than a caller may ask for. Record r's fields are filled with
// the letters 'A' + field, except that the first eight bytes of the model and set fields
// hold r in decimal so that each record has its own set key.
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int32_t GetQelInfoCount(const char*, const char*) {
    return 40000;
}
extern "C" int32_t GetQelInfo(const char*, char* buffer, int32_t count) {
    for (int32_t r = 0; r < count; ++r) {
        char* record = buffer + static_cast<long>(r) * 1536;
        for (int f = 0; f < 6; ++f) std::memset(record + f * 256, 'A' + f, 256);
        char number[16];
        std::snprintf(number, sizeof number, "%08d", r % 100);
        std::memcpy(record, number, 8);  // 100 models
        std::snprintf(number, sizeof number, "%08d", r);
        std::memcpy(record + 256, number, 8);
    }
    return count;
}
extern "C" int32_t CleanUp(void) {
    return 0;
}
