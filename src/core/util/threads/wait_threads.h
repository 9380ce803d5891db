// SPDX-License-Identifier: MIT
// Threads kept for jobs that the user-interface thread waits for (AnsweringWait): a copy run
// hands them two short jobs per folder, and a thread made and ended for each of tens of
// thousands of folders costs more than the job itself. A job goes to an idle thread; a new
// thread is made only when every thread is busy, so a job never waits for another one (a job
// may itself wait for a job). Idle threads stay for the next job until the process ends.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace chromaset {

// Runs `job` on a kept thread. The job must not throw; runOnWaitThread wraps it so.
void postToWaitThread(std::function<void()> job);

// A job's outcome. Its destructor waits for the job, as std::async's future does, so that a
// caller unwound by an exception never leaves a job running on what the caller held.
// How long a waiter looks again before it sleeps.
inline constexpr std::chrono::microseconds kSpin{200};

template <typename Result>
class WaitThreadJob {
  public:
    explicit WaitThreadJob(std::future<Result> outcome) : outcome_(std::move(outcome)) {}
    WaitThreadJob(WaitThreadJob&&) = default;
    WaitThreadJob& operator=(WaitThreadJob&&) = delete;
    ~WaitThreadJob() {
        if (outcome_.valid()) outcome_.wait();
    }

    // A short job is waited for by looking again for a moment before sleeping: waking a
    // sleeping thread costs more than most of these jobs take. Only the first wait looks; a
    // job that outlasts it is a long one.
    std::future_status wait_for(std::chrono::milliseconds wait) {
        if (!looked_) {
            looked_ = true;
            const auto spinEnd = std::chrono::steady_clock::now() + kSpin;
            do {
                if (outcome_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                    return std::future_status::ready;
                }
            } while (std::chrono::steady_clock::now() < spinEnd);
        }
        return outcome_.wait_for(wait);
    }
    Result get() { return outcome_.get(); }

  private:
    std::future<Result> outcome_;
    bool looked_ = false;
};

// Runs `job` on a kept thread; its result, or its exception, comes through the outcome.
template <typename Job>
auto runOnWaitThread(Job job) {
    using Result = std::invoke_result_t<Job&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> outcome = task->get_future();
    postToWaitThread([task] { (*task)(); });
    return WaitThreadJob<Result>(std::move(outcome));
}

}  // namespace chromaset
