// SPDX-License-Identifier: MIT
// A component loader for tests of the core: it loads nothing (every load fails, as a missing
// library would) and records what was asked for. Tests of the real loader use the real one.
#pragma once

#include <string>
#include <vector>

#include "core/components/component_loader.h"

namespace chromaset::test {

class RecordingComponents : public ComponentLoader {
  public:
    std::vector<std::string> loaded;  // the paths asked for, in order

    std::unique_ptr<ComponentLibrary> load(const std::string& path,
                                           const std::vector<std::string>&) override {
        loaded.push_back(path);
        return nullptr;
    }
    std::string componentPath(std::string_view fileName, std::string_view) const override {
        return "/nonexistent/" + std::string(fileName);
    }
};

}  // namespace chromaset::test
