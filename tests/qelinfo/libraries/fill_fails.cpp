// SPDX-License-Identifier: MIT
// A model-information library whose count is 2 but whose fill writes nothing.
#include <cstdint>

extern "C" int32_t GetQelInfoCount(const char*, const char*) {
    return 2;
}
extern "C" int32_t GetQelInfo(const char*, char*, int32_t) {
    return -1;
}
extern "C" int32_t CleanUp(void) {
    return 0;
}
