// SPDX-License-Identifier: MIT
// What the cancel benchmarks share: a sandbox with a source of ICC folders and the hives that
// list them, a copy's groups over the real file system and hives for the real Qt front end, the
// progress window's buttons wired as the installer wires them, and a click on its Cancel
// queued into the window thread as the window system would send it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/run_values.h"
#include "core/services.h"
#include "core/ui/ui_events.h"
#include "core/util/registry/registry.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/text/icu_text_decoder.h"
#include "support/run_state.h"
#include "ui/qt_front_end.h"

namespace chromaset::bench {

using Clock = std::chrono::steady_clock;

// Before the QApplication: the offscreen platform where no display is named (or always, with
// `alwaysOffscreen`), and none of the offscreen platform's notes on each raise() it cannot do.
void prepareQt(bool alwaysOffscreen);

// `bytes` bytes in a new file, its folders made.
void writeFile(const std::filesystem::path& path, std::size_t bytes);

// A new folder of the system's temporary folder (CHROMASET_BENCH_DIR overrides), removed with
// all it holds when the sandbox goes: the source's ICC folders, the hives with the package's
// list of them, the file system and the components.
class CancelSandbox {
  public:
    explicit CancelSandbox(const std::string& name);
    ~CancelSandbox();
    CancelSandbox(const CancelSandbox&) = delete;
    CancelSandbox& operator=(const CancelSandbox&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path iccFolder(const std::string& name) const;
    // The package's ICC list names these folders of the source, its density list none.
    void listIccFolders(const std::vector<std::string>& names);
    // The groups of a copy by lists into `target` with `frontEnd`.
    std::unique_ptr<test::RunState> newCopy(QtFrontEnd& frontEnd,
                                            const std::filesystem::path& target);

  private:
    std::filesystem::path root_;
    std::unique_ptr<RegistryHive> user_, machine_;
    PosixFileSystem files_;
    IcuTextDecoder decoder_;
    DlComponentLoader components_{""};
    PosixMachine host_;
};

// The progress window's buttons as the installer wires them, with the moment the confirmation
// came up; that confirmation is answered Yes at once.
class CancelEvents : public UiEvents {
  public:
    CancelEvents(const Services& services, const StartupTexts& texts, RunRecord& record)
        : services_(services), texts_(texts), record_(record) {}
    StepEnd mainCancelClicked() override { return StepEnd::Continue; }
    StepEnd nextClicked() override { return StepEnd::Continue; }
    StepEnd progressCancelClicked() override;
    StepEnd confirmYesClicked() override;
    StepEnd confirmNoClicked() override;
    Clock::time_point answered;

  private:
    const Services& services_;
    const StartupTexts& texts_;  // the confirmation's
    RunRecord& record_;
};

// From another thread: a click on the progress window's Cancel, queued into the window
// thread's events; the moment it was queued.
Clock::time_point queueCancelClick(QtFrontEnd& frontEnd);

}  // namespace chromaset::bench
