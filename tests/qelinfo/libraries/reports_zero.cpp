// SPDX-License-Identifier: MIT
// A model-information library that finds no records.
#include <cstdint>

extern "C" int32_t GetQelInfoCount(const char*, const char*) {
    return 0;
}
extern "C" int32_t GetQelInfo(const char*, char*, int32_t) {
    return 0;
}
extern "C" int32_t CleanUp(void) {
    return 0;
}
