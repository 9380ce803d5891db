// SPDX-License-Identifier: MIT
// The POSIX loader of outside components: dlopen and dlsym.
#pragma once

#include <string>

#include "core/components/component_loader.h"

namespace chromaset {

class DlComponentLoader : public ComponentLoader {
  public:
    // `installedFolder`: where an installed program keeps its components, relative to the
    // program's folder (e.g. "../lib/chromaset"); looked in when the program's folder does
    // not hold the file. Empty: the program's folder only.
    explicit DlComponentLoader(std::string installedFolder = {});

    // Loads with RTLD_NOW | RTLD_LOCAL and looks up every function; the library is closed
    // when the returned object goes.
    std::unique_ptr<ComponentLibrary> load(const std::string& path,
                                           const std::vector<std::string>& functions) override;

    // The override variable, else `fileName` beside the running program (its real path,
    // /proc/self/exe, never the current folder), else in the installed folder when the file
    // is there.
    std::string componentPath(std::string_view fileName,
                              std::string_view overrideVariable) const override;

    // Fresh zeroed pages from the system; a large buffer asks for huge pages, so that
    // filling it takes a page fault per 2 MiB instead of per 4 KiB.
    std::unique_ptr<ComponentBuffer> zeroedBuffer(size_t bytes) override;

    // Why the last load failed, as the log line says it.
    const std::string& lastError() const { return lastError_; }

  private:
    std::string installedFolder_;
    std::string lastError_;
};

// The folder of the running program's file, without a final separator; empty when it cannot
// be found.
std::string programFolder();

}  // namespace chromaset
