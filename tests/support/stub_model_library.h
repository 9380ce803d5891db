// SPDX-License-Identifier: MIT
// A model-information library stubbed in the test process: a component loader that hands
// out the library's three functions over a StubModelLibrary::State the test fills (the count
// it reports, the sets it writes), and records what it was asked. One state at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "recording_components.h"

namespace chromaset::test {

class StubModelLibrary : public RecordingComponents {
  public:
    // One set: model, set, ICC folder, density folder.
    struct Set {
        std::string model;
        std::string set;
        std::string icc;
        std::string density;
    };
    struct State {
        int32_t count = 0;
        std::vector<Set> sets;  // written into the first records; the others stay zeroed
        int32_t askedToFill = -1;
    };

    explicit StubModelLibrary(State& state) { current() = &state; }
    ~StubModelLibrary() override { current() = nullptr; }

    std::unique_ptr<ComponentLibrary> load(const std::string& path,
                                           const std::vector<std::string>& functions) override {
        RecordingComponents::load(path, functions);
        return std::make_unique<Library>();
    }

  private:
    static State*& current() {
        static State* state = nullptr;
        return state;
    }
    static int32_t count(const char*, const char*) { return current()->count; }
    static int32_t fill(const char*, char* buffer, int32_t count) {
        State& state = *current();
        state.askedToFill = count;
        for (int32_t r = 0; r < count && static_cast<size_t>(r) < state.sets.size(); ++r) {
            const Set& set = state.sets[static_cast<size_t>(r)];
            char* record = buffer + static_cast<long>(r) * 1536;
            const std::string* fields[] = {&set.model, &set.set, &set.icc, &set.density};
            for (int f = 0; f < 4; ++f) {
                std::memcpy(record + f * 256, fields[f]->data(), fields[f]->size());
            }
        }
        return count;
    }
    static int32_t cleanUp() { return 0; }

    class Library : public ComponentLibrary {
      public:
        void* function(std::string_view name) const override {
            if (name == "GetQelInfoCount") return reinterpret_cast<void*>(&count);
            if (name == "GetQelInfo") return reinterpret_cast<void*>(&fill);
            if (name == "CleanUp") return reinterpret_cast<void*>(&cleanUp);
            return nullptr;
        }
    };
};

}  // namespace chromaset::test
