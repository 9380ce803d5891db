// SPDX-License-Identifier: MIT
// The Windows loader of outside components: LoadLibraryExW with the search limited to the
// program's folder and System32, so that a DLL of the same name in the current folder, the
// installation source or a folder on PATH is never loaded, for the component or for anything
// it depends on.
#pragma once

#include <string>

#include "core/components/component_loader.h"

namespace chromaset {

class Win32ComponentLoader : public ComponentLoader {
  public:
    std::unique_ptr<ComponentLibrary> load(const std::string& path,
                                           const std::vector<std::string>& functions) override;
    // The override variable, else `fileName` beside the running program.
    std::string componentPath(std::string_view fileName,
                              std::string_view overrideVariable) const override;
    // Fresh zeroed pages (VirtualAlloc).
    std::unique_ptr<ComponentBuffer> zeroedBuffer(size_t bytes) override;

    const std::string& lastError() const { return lastError_; }

  private:
    std::string lastError_;
};

// The folder of the running program's file (GetModuleFileNameW), without a final backslash.
std::string win32ProgramFolder();

}  // namespace chromaset
