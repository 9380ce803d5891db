// SPDX-License-Identifier: MIT
// The kept threads that run the jobs the window thread waits for: results and failures come
// back, a job may wait for another job, the threads serve job after job, and an outcome let
// go waits for its job.
#include "core/util/threads/wait_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

namespace chromaset {
namespace {

TEST(WaitThreads, GiveTheResultOrTheFailureOfAJobRunOnAnotherThread) {
    const std::thread::id caller = std::this_thread::get_id();
    auto result = runOnWaitThread([&] { return std::this_thread::get_id() != caller ? 7 : 0; });
    EXPECT_EQ(result.get(), 7);

    auto failure = runOnWaitThread([]() -> int { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(
        {
            try {
                failure.get();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "disk gone");
                throw;
            }
        },
        std::runtime_error);
}

TEST(WaitThreads, AJobThatWaitsForAnotherJobEnds) {
    auto outer = runOnWaitThread([] {
        auto inner = runOnWaitThread([] {
            auto innermost = runOnWaitThread([] { return 3; });
            return innermost.get() + 2;
        });
        return inner.get() + 1;
    });
    EXPECT_EQ(outer.get(), 6);
}

TEST(WaitThreads, KeepTheirThreadsForTheNextJobs) {
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; ++i) {
        auto job = runOnWaitThread([] { return std::this_thread::get_id(); });
        threads.insert(job.get());
    }
    // One thread serves them all unless a job came before the thread was idle again.
    EXPECT_LE(threads.size(), 20u);
}

TEST(WaitThreads, AnOutcomeLetGoWaitsForItsJob) {
    std::atomic<bool> done = false;
    {
        auto job = runOnWaitThread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace chromaset
