// SPDX-License-Identifier: MIT
// ICU's common library, loaded the first time a text needs it (a name that is not ASCII to
// fold, a code page to convert) instead of at every process start: a short process such as
// the registry tool, whose names are nearly always ASCII, then neither maps nor relocates it.
// The functions are ICU's own, looked up by the names this build's ICU headers give them.
#pragma once

#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <string>

namespace chromaset {

struct IcuRuntime {
    decltype(&::ucasemap_open) caseMapOpen;
    decltype(&::ucasemap_close) caseMapClose;
    decltype(&::ucasemap_utf8FoldCase) utf8FoldCase;
    decltype(&::ucnv_open) converterOpen;
    decltype(&::ucnv_close) converterClose;
    decltype(&::ucnv_setToUCallBack) setToUCallBack;
    decltype(&::ucnv_setFromUCallBack) setFromUCallBack;
    decltype(&::ucnv_setFallback) setFallback;
    decltype(&::ucnv_toUChars) toUChars;
    decltype(&::ucnv_fromUChars) fromUChars;
    decltype(&::u_strToUTF8) strToUtf8;
    decltype(&::u_strFromUTF8) strFromUtf8;
    UConverterToUCallback toUStop;      // UCNV_TO_U_CALLBACK_STOP
    UConverterFromUCallback fromUStop;  // UCNV_FROM_U_CALLBACK_STOP
};

// The loaded library's functions; nullptr when it cannot be loaded, after one line on
// standard error that says why (the caller then does without, as it would on an ICU error).
const IcuRuntime* icuRuntime();

// The ICU converter name of a Windows code page ("windows-1252", ...), empty when unknown.
std::string converterNameOfCodePage(int codePage);

// The file the loader opens ("libicuuc.so.72" for ICU 72).
std::string icuLibraryName();

}  // namespace chromaset
