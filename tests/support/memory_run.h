// SPDX-License-Identifier: MIT
// One run of the installer's core on the in-memory fakes alone: the file system, the two
// registry hives and the power line they share, the recording front end, a component loader
// that loads nothing, and a text decoder that passes bytes through. No disk, no hive file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/installer.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/startup/startup_sequence.h"
#include "core/util/registry/registry_util.h"
#include "memory_file_system.h"
#include "memory_machine.h"
#include "memory_registry.h"
#include "power_line.h"
#include "recording_components.h"
#include "recording_ui.h"
#include "support/run_state.h"

namespace chromaset::test {

// Takes the source's text files as UTF-8 whatever their code page (the tests write ASCII).
class PassThroughDecoder : public TextDecoder {
  public:
    std::string decode(std::string_view bytes, int) const override { return std::string(bytes); }
};

struct MemoryRun {
    MemoryRun() {
        files->attach(power);
        hives.currentUser.attach(power);
        hives.localMachine.attach(power);
    }

    // The services over the fakes, and the values the program gives a run from its command
    // line.
    Services services() { return {hives.registry(), *frontEnd, *files, decoder, *loader, machine}; }
    static GivenValues given(const std::string& commandLine,
                             const std::string& currentFolder = "/cwd") {
        GivenValues values;
        values.currentFolder = currentFolder;
        values.commandLineText = commandLine;
        return values;
    }
    // The groups of a run over the fakes, for a test that runs steps one by one.
    std::unique_ptr<RunState> newState(const std::string& commandLine,
                                       const std::string& currentFolder = "/cwd") {
        auto made = std::make_unique<RunState>(services());
        made->given = given(commandLine, currentFolder);
        return made;
    }
    // An Installer over the fakes, as the program makes one.
    std::unique_ptr<Installer> newInstaller(const std::string& commandLine,
                                            const std::string& currentFolder = "/cwd") {
        return std::make_unique<Installer>(services(), given(commandLine, currentFolder));
    }
    // Runs the start-up sequence, which ends the run; false if it said otherwise.
    bool runStartup(RunState& state) {
        return runStartupSequence(state.startupRun()) == StepEnd::RunEnded;
    }

    // Host-installer values under the install key, and a package list ("NUM", entries 1..n).
    void setInstallValue(std::string_view name, std::string_view value) {
        hives.currentUser.putText(layout::kInstallKeyNoSlash, name, value);
    }
    void setList(const std::string& packageId, std::string_view listName,
                 const std::vector<std::string>& entries) {
        const std::string key = layout::listKey(packageId, listName);
        hives.currentUser.putText(key, "NUM", std::to_string(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            hives.currentUser.putText(key, std::to_string(i + 1), entries[i]);
        }
    }
    // The result value as the hive holds it ("" when there is none).
    std::string result() const {
        const auto value = hives.currentUser.get(layout::kInstallKeyNoSlash, layout::kResultValue);
        return value ? stripTrailingNuls(value->second) : std::string();
    }
    // A minimal installation source at `root` (ending in "/"): the marker and English texts.
    void makeSource(const std::string& root) {
        files->addFile(root + "Install/ICC/Hueport.exe", "marker");
        std::string texts;
        for (int line = 1; line <= 24; ++line) texts += "line " + std::to_string(line) + "\r\n";
        files->addFile(root + "Install/ICC/ICCData/English ICC Startup.txt", texts);
    }

    PowerLine power;
    std::unique_ptr<MemoryFileSystem> files = std::make_unique<MemoryFileSystem>();
    MemoryRegistry hives;
    RecordingUi ui;
    RecordingComponents components;
    PassThroughDecoder decoder;
    MemoryMachine machine;
    // What newState() hands the run: ui and components unless a test puts its own here.
    UserInterface* frontEnd = &ui;
    ComponentLoader* loader = &components;
};

}  // namespace chromaset::test
