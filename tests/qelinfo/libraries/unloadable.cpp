// SPDX-License-Identifier: MIT
// A model-information library that cannot be loaded: it needs a function no library defines,
// so binding it at load time fails.
#include <cstdint>

extern "C" int32_t chromaset_test_function_nobody_defines(void);

extern "C" int32_t GetQelInfoCount(const char*, const char*) {
    return chromaset_test_function_nobody_defines();
}
extern "C" int32_t GetQelInfo(const char*, char*, int32_t) {
    return 0;
}
extern "C" int32_t CleanUp(void) {
    return 0;
}
