// SPDX-License-Identifier: MIT
#include "core/util/threads/wait_threads.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace chromaset {
namespace {

class WaitThreads {
  public:
    // Made once and never destroyed: an idle thread still waits on it while the process
    // exits. A child of fork has none of the parent's threads, so it starts a pool of its own.
    static WaitThreads& instance() {
        static const bool made = [] {
            current = new WaitThreads;
            // Where there is no fork (Windows) the registration is a no-op.
            static_cast<void>(pthread_atfork(nullptr, nullptr, [] { current = new WaitThreads; }));
            return true;
        }();
        (void)made;
        return *current;
    }

    void post(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        jobs_.push_back(std::move(job));
        queued_.store(jobs_.size(), std::memory_order_release);
        if (idle_ >= jobs_.size()) {
            wake_.notify_one();
            return;
        }
        try {
            std::thread([this] { serve(); }).detach();
        } catch (...) {
            // No thread to run it: the job is not left queued, and the caller learns why.
            jobs_.pop_back();
            queued_.store(jobs_.size(), std::memory_order_release);
            throw;
        }
    }

  private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            if (jobs_.empty()) {
                // The next job usually follows at once: look for it a moment before sleeping.
                lock.unlock();
                const auto spinEnd = std::chrono::steady_clock::now() + kSpin;
                while (queued_.load(std::memory_order_acquire) == 0 &&
                       std::chrono::steady_clock::now() < spinEnd) {
                }
                lock.lock();
            }
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            queued_.store(jobs_.size(), std::memory_order_release);
            lock.unlock();
            job();
            job = nullptr;  // what the job held goes before the thread waits again
            lock.lock();
        }
    }

    static inline WaitThreads* current = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    size_t idle_ = 0;                 // threads waiting for a job
    std::atomic<size_t> queued_ = 0;  // jobs_.size(), for a thread looking without the lock
};

}  // namespace

void postToWaitThread(std::function<void()> job) {
    WaitThreads::instance().post(std::move(job));
}

}  // namespace chromaset
