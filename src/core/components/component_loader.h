// Outside components: shared libraries with a C ABI that the program loads at run time, so
// that a vendor's own library can stand in for ours. The core asks for a library and the
// functions it needs; the platform's loader finds and loads it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace chromaset {

// A shared library loaded at run time, holding every function asked for at load time.
class ComponentLibrary {
  public:
    virtual ~ComponentLibrary() = default;
    virtual void* function(std::string_view name) const = 0;  // nullptr if not asked for
};

class ComponentLoader {
  public:
    virtual ~ComponentLoader() = default;
    // nullptr when the library cannot be loaded or lacks one of `functions`; the reason
    // is written to the log as one line.
    virtual std::unique_ptr<ComponentLibrary> load(const std::string& path,
                                                   const std::vector<std::string>& functions) = 0;
    // The full path of one of the program's own components: the environment variable
    // `overrideVariable` when set and non-empty, else `fileName` in the program's folder.
    virtual std::string componentPath(std::string_view fileName,
                                      std::string_view overrideVariable) const = 0;
};

}  // namespace chromaset
