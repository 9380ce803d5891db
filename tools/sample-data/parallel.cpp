// SPDX-License-Identifier: MIT
#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace chromaset::sample {

// Hands out job numbers through one shared atomic counter, so a thread that finishes early takes
// the next job at once; the calling thread works along with the pool.
void forEachParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one
    // thread.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorLock;
    auto worker = [&] {
        // After a failure no further job starts, but jobs already running on other threads finish.
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(errorLock);
                if (!firstError) {
                    firstError = std::current_exception();
                }
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the caller is a worker too: three jobs start at most two threads, and
    // none or one start no thread.
    for (std::size_t t = 1; t < std::min(threads, count); ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (auto& thread : pool) {
        thread.join();
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

}  // namespace chromaset::sample
