// SPDX-License-Identifier: MIT
// The run's last resort: when even the failure exit fails (the result cannot be stored and
// the message cannot be shown), runInstaller still writes "2" once the hive takes it, so that
// an earlier run's "1" is not read as this run's success.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/run_installer.h"
#include "support/memory_run.h"

namespace chromaset::test {
namespace {

// A front end whose message boxes cannot be shown.
class BrokenMessagesUi : public RecordingUi {
  public:
    StepEnd showMessage(const std::string& text, const std::string& title) override {
        static_cast<void>(RecordingUi::showMessage(text, title));
        throw std::runtime_error("the message box cannot be shown");
    }
};

TEST(LastResort, AFailureExitThatFailsStillLeavesTheResultTwo) {
    MemoryRun run;
    run.setInstallValue(layout::kResultValue, "1");  // an earlier run's success
    // The hive refuses the result three times: the start-up's "2", then the "2" of the
    // failure exit that reports it, then that of the exit for the unexpected error its
    // message box raised. Only the last resort's write is left to store "2".
    run.hives.currentUser.failWhen(
        {MemoryHive::Call::setValue, std::string(layout::kInstallKeyNoSlash),
         std::string(layout::kResultValue), std::nullopt, kRegAccessDenied, 3, 0});
    BrokenMessagesUi ui;
    const RunContext context{run.hives.registry(), run.components, "/target",  "/cwd",
                             *run.files,           run.decoder,    run.machine};
    ::testing::internal::CaptureStderr();
    const int status = runInstaller(context, ui, [](UiEvents&) {});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    ASSERT_EQ(ui.messages.size(), 2u) << "the failure exit ran twice, as the comment above says";
    EXPECT_EQ(run.result(), "2");
    EXPECT_NE(errors.find("the message box cannot be shown"), std::string::npos) << errors;
}

}  // namespace
}  // namespace chromaset::test
