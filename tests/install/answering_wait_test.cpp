// SPDX-License-Identifier: MIT
// The copy waits for a large file while the windows go on answering: a Cancel brings up the
// confirmation while the file is still being copied, and Yes takes effect once that file is
// done, between it and the next.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "copy_fixture.h"
#include "core/install/copy_by_lists.h"
#include "core/install/progress.h"
#include "core/startup/program_end.h"

namespace chromaset::test {
namespace {

// The real file system, with the copy of one file held until the test lets it go. With
// `changeSourceFirst`, the first copy of that file goes through and its source changes
// after it, so that the copy is made again; that second copy is the one held.
class GatedFileSystem : public PosixFileSystem {
  public:
    explicit GatedFileSystem(std::string heldName) : heldName_(std::move(heldName)) {}
    void changeSourceFirst() { changeSourceFirst_ = true; }

    std::error_code copyToNewFile(const std::string& source, const std::string& destination,
                                  bool flush, NewFileCopy& copied) override {
        const bool held = source.ends_with(heldName_);
        const int call = held ? ++heldCalls_ : 0;
        if (held && changeSourceFirst_ && call == 1) {
            const std::error_code error =
                PosixFileSystem::copyToNewFile(source, destination, flush, copied);
            std::ofstream(source, std::ios::app) << " and changed";
            return error;
        }
        if (held) {
            // A copy that blocks the windows is never let go by them: give up after a while,
            // so that the test fails instead of hanging.
            std::unique_lock lock(mutex_);
            open_.wait_for(lock, std::chrono::seconds(5), [&] { return released_; });
        }
        const std::error_code error =
            PosixFileSystem::copyToNewFile(source, destination, flush, copied);
        if (held) heldDone_ = true;
        return error;
    }
    int heldCalls() const { return heldCalls_; }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        open_.notify_all();
    }
    bool heldDone() const { return heldDone_; }

  private:
    std::string heldName_;
    std::mutex mutex_;
    std::condition_variable open_;
    bool released_ = false;
    std::atomic<bool> heldDone_ = false;
    bool changeSourceFirst_ = false;
    std::atomic<int> heldCalls_ = 0;
};

class AnsweringWaitTest : public CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        for (const char* file : {"ModelA/f1.icc", "ModelA/f2.icc", "ModelA/f3.icc"})
            sourceFile(std::string("ICCProfile/") + file, file);
        sourceFile("ICCProfile/ModelB/f1.icc", "b1");
        setIccList({"ModelA", "ModelB"});
        setTrcList({});
        gated = stateOver(files);
    }
    bool runGatedCopy() { return iccCopyOnRegList(gated->copyRun()) == StepEnd::RunEnded; }

    // ModelA's last file, the third of four, is held.
    GatedFileSystem files{"ModelA/f3.icc"};
    std::unique_ptr<RunState> gated;
};

TEST_F(AnsweringWaitTest, CancelIsAnsweredDuringALongCopyAndYesActsAfterThatFile) {
    bool answered = false;
    ui.onWaitingEvents = [&](int) {
        // Waiting for the third file, which is still being copied.
        if (!answered && ui.percents.size() == 2) {
            answered = true;
            EXPECT_FALSE(files.heldDone());
            progressCancel(gated->services.ui, gated->language.texts);
            EXPECT_TRUE(
                ui.called("confirmation shown: " + gated->language.texts.cancelQuestionText));
            files.release();
            ui.actOn(confirmYes(gated->services, gated->record));
        }
    };
    EXPECT_TRUE(runGatedCopy());
    EXPECT_GE(ui.waitingEventCalls, 1);
    EXPECT_EQ(resultValue(), "2");
    // The file waited for completes its folder; nothing after it is copied.
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelA/f3.icc"), "ModelA/f3.icc");
    EXPECT_FALSE(exists(dest + "ICCProFile/ModelB"));
    EXPECT_EQ(ui.percents.size(), 2u) << "the window passed the two files before it";
    EXPECT_TRUE(hiddenEntriesBelow(dest).empty());
}

TEST_F(AnsweringWaitTest, NoDuringALongCopyLetsTheCopyEndNormally) {
    int waits = 0;  // while waiting for the third file
    ui.onWaitingEvents = [&](int) {
        if (ui.percents.size() != 2) return;
        ++waits;
        if (waits == 1) progressCancel(gated->services.ui, gated->language.texts);
        if (waits == 3) confirmNo(gated->services.ui);
        if (waits == 5) files.release();
    };
    EXPECT_FALSE(runGatedCopy());
    EXPECT_GE(waits, 5);
    EXPECT_TRUE(ui.called("confirmation closed"));
    EXPECT_EQ(ui.percents.back(), "100%");
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelB/f1.icc"), "b1");
    EXPECT_EQ(resultValue(), "1");
}

// The copy made again of a source that changed since its first copy is waited for in the same
// way: the windows answer while it runs.
TEST_F(AnsweringWaitTest, CancelIsAnsweredWhileAChangedSourceIsCopiedAgain) {
    files.changeSourceFirst();
    bool answered = false;
    int waits = 0;
    ui.onWaitingEvents = [&](int) {
        // Never left holding: a copy that is not made again is let go after a while.
        if (++waits == 500) files.release();
        if (!answered && files.heldCalls() == 2 && !files.heldDone()) {
            answered = true;
            progressCancel(gated->services.ui, gated->language.texts);
            EXPECT_TRUE(
                ui.called("confirmation shown: " + gated->language.texts.cancelQuestionText));
            confirmNo(gated->services.ui);
            files.release();
        }
    };
    EXPECT_FALSE(runGatedCopy());
    EXPECT_TRUE(answered);
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelA/f3.icc"), "ModelA/f3.icc and changed");
    EXPECT_EQ(readFile(dest + "ICCProFile/ModelB/f1.icc"), "b1");
    EXPECT_EQ(resultValue(), "1");
}

}  // namespace
}  // namespace chromaset::test
