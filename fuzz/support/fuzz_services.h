// SPDX-License-Identifier: MIT
// The services for fuzz targets of the installer's steps: in-memory registry hives that hold
// nothing, a front end that keeps the main window's texts and answers everything else, and a
// scratch folder on disk for the files a step reads. Targets build their services here only, so
// that a change of the Services' members is made in one place.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/component_loader.h"
#include "core/services.h"
#include "core/ui/user_interface.h"
#include "core/util/registry/registry.h"
#include "platform/files/posix_file_system.h"
#include "platform/text/icu_text_decoder.h"
#include "support/memory_machine.h"
#include "support/memory_registry.h"

namespace chromaset::fuzz {

// A hive without keys, in memory: every open fails as for a missing key, every write is
// refused.
inline std::unique_ptr<test::MemoryHive> emptyHive() {
    auto hive = std::make_unique<test::MemoryHive>();
    hive->failWhen({test::MemoryHive::Call::createKey, "", std::nullopt, std::nullopt,
                    kRegAccessDenied, -1, 0});
    return hive;
}

// Keeps the main window's texts and the messages shown; everything else is a no-op.
class TextsUi : public UserInterface {
  public:
    std::string mainTexts[8];
    int messages = 0;

    StepEnd showMessage(const std::string&, const std::string&) override {
        ++messages;
        return StepEnd::Continue;
    }
    void setMainText(MainText which, const std::string& text) override {
        mainTexts[static_cast<int>(which)] = text;
    }
    void setMainWindowVisible(bool) override {}
    void setNextEnabled(bool) override {}
    int32_t setWindowTopmost(WindowId, int16_t) override { return 1; }
    void showProgressWindow() override {}
    void setProgressLabel(const std::string&) override {}
    void setProgressPercent(const std::string&) override {}
    void setProgressRange(double) override {}
    void setProgressValue(double) override {}
    void closeProgressWindow() override {}
    void showConfirmation(const ConfirmationTexts&) override {}
    void closeConfirmation() override {}
    StepEnd processPendingEvents() override { return StepEnd::Continue; }
};

// A folder made once per process (in /dev/shm where there is one, for speed) and removed
// when the process ends.
inline const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/chromaset-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::string removed = pattern;
        std::atexit([] {
            const std::string command = "rm -rf '" + removed + "'";
            if (std::system(command.c_str()) != 0) return;
        });
        return pattern + "/";
    }();
    return folder;
}

// Writes `bytes` to `path` (whose folders exist), replacing it.
inline void writeScratchFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// Loads nothing: no step a target runs needs an outside component.
class NoComponents : public ComponentLoader {
  public:
    std::unique_ptr<ComponentLibrary> load(const std::string&,
                                           const std::vector<std::string>&) override {
        return nullptr;
    }
    std::string componentPath(std::string_view fileName, std::string_view) const override {
        return std::string(fileName);
    }
};

struct FuzzServices {
    std::unique_ptr<test::MemoryHive> currentUser = emptyHive();
    std::unique_ptr<test::MemoryHive> localMachine = emptyHive();
    TextsUi ui;
    PosixFileSystem fileSystem;
    IcuTextDecoder textDecoder;
    NoComponents components;
    test::MemoryMachine machine;
    Services services{
        Registry{*currentUser, *localMachine}, ui, fileSystem, textDecoder, components, machine};
};

}  // namespace chromaset::fuzz
