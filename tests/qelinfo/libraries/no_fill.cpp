// SPDX-License-Identifier: MIT
// A model-information library without GetQelInfo.
#include <cstdint>

extern "C" int32_t GetQelInfoCount(const char*, const char*) {
    return 3;
}
extern "C" int32_t CleanUp(void) {
    return 0;
}
