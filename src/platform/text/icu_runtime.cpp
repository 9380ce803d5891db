// SPDX-License-Identifier: MIT
#include "platform/text/icu_runtime.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <cstdio>
#include <mutex>

#include "core/util/text/text_decoder.h"

namespace chromaset {
namespace {

// ICU's headers rename every entry point for its version (ucnv_open is ucnv_open_72): the
// string of a name after that renaming is the symbol to look up.
#define CHROMASET_ICU_TEXT(x) #x
// The extra level lets the preprocessor expand the argument before # makes a string of it. With #
// applied directly, the text would be the plain name, before ICU's renaming.
#define CHROMASET_ICU_SYMBOL(x) CHROMASET_ICU_TEXT(x)

// Stores the address even when it is null and keeps the first name that failed in `missing`; later
// failures do not overwrite it.
template <typename Function>
bool lookUp(void* library, const char* symbol, Function& function, const char*& missing) {
    function = reinterpret_cast<Function>(dlsym(library, symbol));
    if (!function && !missing) missing = symbol;
    return function != nullptr;
}

// Opens the library and fills the whole table before anything is returned, so a caller gets either
// a complete set of functions or nullptr.
const IcuRuntime* load() {
    const std::string name = icuLibraryName();
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, and a null must not reach %s; the library's name is printed
        // instead.
        const char* reason = dlerror();
        std::fprintf(stderr, "ICU cannot be loaded: %s\n", reason ? reason : name.c_str());
        return nullptr;
    }
    // Static, because the caller keeps the pointer after this function returns. After a failed
    // look-up it stays partly filled, but then nullptr is returned and nobody sees it.
    static IcuRuntime runtime{};
    const char* missing = nullptr;
#define CHROMASET_ICU_LOOK_UP(field, function) \
    lookUp(library, CHROMASET_ICU_SYMBOL(function), runtime.field, missing)
    CHROMASET_ICU_LOOK_UP(caseMapOpen, ucasemap_open);
    CHROMASET_ICU_LOOK_UP(caseMapClose, ucasemap_close);
    CHROMASET_ICU_LOOK_UP(utf8FoldCase, ucasemap_utf8FoldCase);
    CHROMASET_ICU_LOOK_UP(converterOpen, ucnv_open);
    CHROMASET_ICU_LOOK_UP(converterClose, ucnv_close);
    CHROMASET_ICU_LOOK_UP(setToUCallBack, ucnv_setToUCallBack);
    CHROMASET_ICU_LOOK_UP(setFromUCallBack, ucnv_setFromUCallBack);
    CHROMASET_ICU_LOOK_UP(setFallback, ucnv_setFallback);
    CHROMASET_ICU_LOOK_UP(toUChars, ucnv_toUChars);
    CHROMASET_ICU_LOOK_UP(fromUChars, ucnv_fromUChars);
    CHROMASET_ICU_LOOK_UP(strToUtf8, u_strToUTF8);
    CHROMASET_ICU_LOOK_UP(strFromUtf8, u_strFromUTF8);
    CHROMASET_ICU_LOOK_UP(toUStop, UCNV_TO_U_CALLBACK_STOP);
    CHROMASET_ICU_LOOK_UP(fromUStop, UCNV_FROM_U_CALLBACK_STOP);
#undef CHROMASET_ICU_LOOK_UP
    // The look-ups above run on after a failure, so one check here covers them together.
    if (missing) {
        std::fprintf(stderr, "ICU cannot be used: %s has no %s\n", name.c_str(), missing);
        dlclose(library);
        return nullptr;
    }
    // The library stays loaded for the rest of the process.
    return &runtime;
}

}  // namespace

std::string converterNameOfCodePage(int codePage) {
    // UTF-8 is answered first because the general rule at the end would make a "cp" name from its
    // number.
    if (codePage == kUtf8CodePage) return "UTF-8";
    switch (codePage) {
        case 874:
        case 932:
        case 936:
        case 949:
        case 950:
            return "windows-" + std::to_string(codePage);
        default:
            // Both ends belong to the range: 1250 and 1258 get a "windows-" name, while 1259
            // becomes "cp1259".
            if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
            // Any other number ICU may know under its Windows or IBM name.
            return codePage > 0 ? "cp" + std::to_string(codePage) : std::string();
    }
}

std::string icuLibraryName() {
    // The neighbouring literals are joined at compile time, so the file name follows the ICU
    // headers of the build and not whatever version the machine has.
    return "libicuuc.so." CHROMASET_ICU_SYMBOL(U_ICU_VERSION_MAJOR_NUM);
}

// A failure is remembered like a success: later calls return nullptr at once, without another
// attempt or a second message. Threads that arrive during the first load wait in call_once until
// it is done.
const IcuRuntime* icuRuntime() {
    static std::once_flag once;
    static const IcuRuntime* runtime = nullptr;
    std::call_once(once, [] { runtime = load(); });
    return runtime;
}

}  // namespace chromaset
