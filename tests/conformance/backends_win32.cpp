// SPDX-License-Identifier: MIT
#include <random>

#include "backends.h"
#include "platform/win32/files/win32_file_system.h"
#include "platform/win32/machine/win32_machine.h"
#include "platform/win32/registry/win32_registry.h"
#include "platform/win32/wide_text.h"

namespace chromaset::conformance {
namespace {

// A key of its own under HKCU\Software for one test, deleted with the hive.
class ScratchKeyHive : public Win32RegistryHive {
  public:
    // Supplies the Win32 backends and a registry hive rooted in a key made for one test.
    // makeScratchHive creates the key and hands its handle and path to ScratchKeyHive, whose
    // destructor closes the one and deletes the other.
    ScratchKeyHive(HKEY key, std::wstring path) : Win32RegistryHive(key, "HKCU"), path_(path) {}
    ~ScratchKeyHive() override {
        // Closed before the deletion, because Windows only marks a key for deletion while a handle
        // to it is open.
        RegCloseKey(root());
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
    }

  private:
    std::wstring path_;
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() {
    return std::make_unique<Win32FileSystem>();
}

std::unique_ptr<Machine> makeMachine() {
    return std::make_unique<Win32Machine>();
}

std::unique_ptr<RegistryHive> makeScratchHive(const Scratch&) {
    std::random_device random;
    // RegCreateKeyExW also opens a key that exists, so the process id and a random number in the
    // name are what keep two tests apart.
    const std::wstring path = L"Software\\ChromasetConformance-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(random());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        std::abort();
    return std::make_unique<ScratchKeyHive>(key, path);
}

}  // namespace chromaset::conformance
