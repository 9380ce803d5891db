// SPDX-License-Identifier: MIT
#include "platform/win32/components/win32_component_loader.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "core/util/text/event_log.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace chromaset {
namespace {

// Owns the module handle. The addresses it hands out point into the DLL, so they must not be
// called once this object is gone.
class Win32Library : public ComponentLibrary {
  public:
    Win32Library(HMODULE module, std::map<std::string, void*, std::less<>> functions)
        : module_(module), functions_(std::move(functions)) {}
    ~Win32Library() override { FreeLibrary(module_); }
    Win32Library(const Win32Library&) = delete;
    Win32Library& operator=(const Win32Library&) = delete;

    // Finds just the names that were asked for at load; another export of the DLL gives nullptr
    // here.
    void* function(std::string_view name) const override {
        const auto found = functions_.find(name);
        return found == functions_.end() ? nullptr : found->second;
    }

  private:
    HMODULE module_;
    // std::less<> allows a look-up by string_view without building a std::string.
    std::map<std::string, void*, std::less<>> functions_;
};

class VirtualBuffer : public ComponentBuffer {
  public:
    VirtualBuffer(void* data, size_t size) : data_(static_cast<char*>(data)), size_(size) {}
    // MEM_RELEASE demands a size of 0 and the address that VirtualAlloc returned; it gives back
    // the whole reservation.
    ~VirtualBuffer() override { VirtualFree(data_, 0, MEM_RELEASE); }
    VirtualBuffer(const VirtualBuffer&) = delete;
    VirtualBuffer& operator=(const VirtualBuffer&) = delete;
    char* data() override { return data_; }
    size_t size() const override { return size_; }

  private:
    char* data_;
    size_t size_;
};

// The system's text ends in a full stop and a line break, which are cut so that it fits in
// brackets: code 5 becomes "error 5 (Access is denied)" on an English system.
std::string messageOf(DWORD code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function writes a pointer to a buffer of its own,
    // hence the cast of `&text` and the LocalFree below. The inserts are ignored because there are
    // no arguments to fill them with.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? win32::narrow(std::wstring_view(text, length)) : std::string();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return "error " + std::to_string(code) + (message.empty() ? "" : " (" + message + ")");
}

}  // namespace

std::string win32ProgramFolder() {
    std::wstring buffer(32768, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A path that does not fit is cut and reported with the full buffer size, so an equal length
    // means failure, not a path that just fits.
    if (length == 0 || length >= buffer.size()) return {};
    buffer.resize(length);
    const size_t slash = buffer.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return win32::narrow(buffer.substr(0, slash));
}

// Succeeds only when each requested function is found; otherwise the module is released again,
// nullptr is returned and lastError_ says why.
std::unique_ptr<ComponentLibrary> Win32ComponentLoader::load(
    const std::string& path, const std::vector<std::string>& functions) {
    // A full path is loaded from there alone; what it depends on is looked for beside the
    // program and in System32, never in the current folder or on PATH.
    const HMODULE module =
        LoadLibraryExW(win32::wide(path).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        lastError_ = "cannot load " + path + ": " + messageOf(GetLastError());
        logEvent("component", lastError_);
        return nullptr;
    }
    std::map<std::string, void*, std::less<>> found;
    for (const std::string& name : functions) {
        void* address = reinterpret_cast<void*>(GetProcAddress(module, name.c_str()));
        if (!address) {
            // The error code is read before FreeLibrary, which may overwrite it.
            lastError_ = path + " lacks the function " + name + ": " + messageOf(GetLastError());
            logEvent("component", lastError_);
            FreeLibrary(module);
            return nullptr;
        }
        found.emplace(name, address);
    }
    // After a success no message of an earlier failed load remains.
    lastError_.clear();
    return std::make_unique<Win32Library>(module, std::move(found));
}

std::string Win32ComponentLoader::componentPath(std::string_view fileName,
                                                std::string_view overrideVariable) const {
    // The view need not end in a null character, which the C string passed on must have.
    const std::string variable(overrideVariable);
    if (const std::optional<std::string> value = win32::environment(variable.c_str());
        value && !value->empty())
        return *value;
    return win32ProgramFolder() + "\\" + std::string(fileName);
}

std::unique_ptr<ComponentBuffer> Win32ComponentLoader::zeroedBuffer(size_t bytes) {
    // VirtualAlloc refuses a size of 0, so the base class answers that case, as it does when the
    // system gives no pages.
    if (bytes == 0) return ComponentLoader::zeroedBuffer(bytes);
    // Newly committed pages come zeroed from the system, so nothing has to be cleared here.
    void* data = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!data) return ComponentLoader::zeroedBuffer(bytes);
    return std::make_unique<VirtualBuffer>(data, bytes);
}

}  // namespace chromaset
