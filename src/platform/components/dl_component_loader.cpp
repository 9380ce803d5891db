// SPDX-License-Identifier: MIT
#include "platform/components/dl_component_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "core/util/text/event_log.h"
#include "platform/components/mapped_buffer.h"

namespace chromaset {
namespace {

// Opens shared libraries, resolves the requested functions up front and works out where a
// component's file lies. load passes the open handle and the finished name-to-address map to a
// DlLibrary, which answers lookups from that map alone and closes the handle when destroyed. An
// address taken from it must therefore not be used after that object is gone. componentPath builds
// on programFolder and only chooses a path, without opening anything.
class DlLibrary : public ComponentLibrary {
  public:
    DlLibrary(void* handle, std::map<std::string, void*, std::less<>> functions)
        : handle_(handle), functions_(std::move(functions)) {}
    ~DlLibrary() override { dlclose(handle_); }
    DlLibrary(const DlLibrary&) = delete;
    DlLibrary& operator=(const DlLibrary&) = delete;

    void* function(std::string_view name) const override {
        const auto found = functions_.find(name);
        return found == functions_.end() ? nullptr : found->second;
    }

  private:
    void* handle_;
    std::map<std::string, void*, std::less<>> functions_;
};

// dlerror clears the message it returns, so it is called once and the text copied at once.
std::string lastDlError() {
    const char* error = dlerror();
    return error ? std::string(error) : std::string("unknown error");
}

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string programFolder() {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently, so a result that fills the buffer counts as cut.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
    buffer.resize(static_cast<size_t>(length));
    const size_t slash = buffer.rfind('/');
    if (slash == std::string::npos) return {};
    // "/opt/bin/tool" gives "/opt/bin", while "/tool" keeps its slash and gives "/".
    return buffer.substr(0, slash == 0 ? 1 : slash);
}

DlComponentLoader::DlComponentLoader(std::string installedFolder)
    : installedFolder_(std::move(installedFolder)) {}

std::unique_ptr<ComponentLibrary> DlComponentLoader::load(
    const std::string& path, const std::vector<std::string>& functions) {
    dlerror();  // clear an earlier error
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        lastError_ = "cannot load " + path + ": " + lastDlError();
        logEvent("component", lastError_);
        return nullptr;
    }
    std::map<std::string, void*, std::less<>> found;
    for (const std::string& name : functions) {
        // Cleared for each name, so that an error read after dlsym belongs to this lookup.
        dlerror();
        void* address = dlsym(handle, name.c_str());
        const char* error = dlerror();
        if (error || !address) {
            lastError_ = path + " lacks the function " + name + ": " +
                         (error ? std::string(error) : std::string("it is null"));
            logEvent("component", lastError_);
            // No DlLibrary owns the handle yet; the message is built first, since dlclose may
            // overwrite dlerror's text.
            dlclose(handle);
            return nullptr;
        }
        found.emplace(name, address);
    }
    lastError_.clear();
    return std::make_unique<DlLibrary>(handle, std::move(found));
}

std::unique_ptr<ComponentBuffer> DlComponentLoader::zeroedBuffer(size_t bytes) {
    if (std::unique_ptr<ComponentBuffer> mapped = mapZeroedBuffer(bytes)) return mapped;
    return ComponentLoader::zeroedBuffer(bytes);
}

std::string DlComponentLoader::componentPath(std::string_view fileName,
                                             std::string_view overrideVariable) const {
    const std::string variable(overrideVariable);
    // A non-empty override wins without a check that the file exists; an empty one counts as
    // unset.
    if (const char* value = std::getenv(variable.c_str()); value && *value) return value;
    const std::string folder = programFolder();
    const std::string beside = folder + "/" + std::string(fileName);
    if (!installedFolder_.empty() && !isFile(beside)) {
        const std::string installed = folder + "/" + installedFolder_ + "/" + std::string(fileName);
        if (isFile(installed)) return installed;
    }
    // Also the answer when neither place holds the file, so a failed load then names this path.
    return beside;
}

}  // namespace chromaset
