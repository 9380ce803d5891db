// SPDX-License-Identifier: MIT
// Outside components: shared libraries with a C ABI that the program loads at run time, so
// that a vendor's own library can stand in for ours. The core asks for a library and the
// functions it needs; the platform's loader finds and loads it.
#pragma once

#include <cstddef>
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

// Zeroed memory that a library's function writes its results into.
class ComponentBuffer {
  public:
    virtual ~ComponentBuffer() = default;
    virtual char* data() = 0;
    virtual size_t size() const = 0;
};

// A buffer of ordinary memory.
class PlainComponentBuffer : public ComponentBuffer {
  public:
    explicit PlainComponentBuffer(size_t bytes) : bytes_(bytes, '\0') {}
    char* data() override { return bytes_.data(); }
    size_t size() const override { return bytes_.size(); }

  private:
    std::vector<char> bytes_;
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
    // A zeroed buffer of `bytes` for a library to fill. This default is ordinary memory; a
    // loader may hand out memory that costs less to fill when it is large (a record buffer
    // of 32,767 sets is 48 MiB).
    virtual std::unique_ptr<ComponentBuffer> zeroedBuffer(size_t bytes) {
        return std::make_unique<PlainComponentBuffer>(bytes);
    }
};

}  // namespace chromaset
