// SPDX-License-Identifier: MIT
// A DLL planted under a component's name (quorvel.dll, qelinfo.dll) in the current folder: when
// anything loads it, it leaves a file named by CHROMASET_PLANTED_MARK, so the end-to-end test
// can tell that the program never loaded it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t mark[32768];
    const DWORD length = GetEnvironmentVariableW(L"CHROMASET_PLANTED_MARK", mark, 32768);
    if (length == 0 || length >= 32768) return TRUE;
    const HANDLE file =
        CreateFileW(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
