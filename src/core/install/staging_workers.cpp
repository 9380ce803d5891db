// SPDX-License-Identifier: MIT
#include "core/install/staging_workers.h"

#include <algorithm>

namespace chromaset {

// Copies queued files on worker threads while one taker collects the outcomes in ticket order.
// submit() appends a job, work() runs the oldest queued one with the lock released, and take()
// removes the front once it is done, so jobs_ holds just the untaken copies and bytesAhead_ their
// finished bytes. mutex_ guards the queue and its flags; wake_ rouses the workers, done_ the taker
// or rewind(). After rewind() the workers stay held until resume(). A worker count set in the
// tuning is used unclamped, while 16 parallel copies from the machine become 4.
size_t copyThreadCount(const StagingTuning& tuning, const Machine& machine) {
    if (tuning.workers > 0) return tuning.workers;
    return std::clamp<size_t>(machine.parallelCopies(), 1, 4);
}

StagingWorkers::StagingWorkers(FileSystem& files, size_t threads) : files_(files) {
    threads = std::max<size_t>(threads, 1);
    threads_.reserve(threads);
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

StagingWorkers::~StagingWorkers() {
    stop();
}

size_t StagingWorkers::submit(std::string source, std::string target) {
    std::lock_guard lock(mutex_);
    Job job;
    job.source = std::move(source);
    job.target = std::move(target);
    jobs_.push_back(std::move(job));
    if (!wakesDeferred_) wake_.notify_one();
    // The new job is counted already: with firstTicket_ 3 and two jobs waiting before, the size is
    // now 3 and the ticket is 5.
    return firstTicket_ + jobs_.size() - 1;
}

// Holds back the notification only: a worker that finishes a copy meanwhile still finds the newly
// queued jobs by itself.
void StagingWorkers::deferWakes() {
    std::lock_guard lock(mutex_);
    wakesDeferred_ = true;
}

void StagingWorkers::wakeForQueued() {
    std::lock_guard lock(mutex_);
    wakeIfDeferred();
}

void StagingWorkers::wakeIfDeferred() {
    // A taker waiting for a copy whose wake is deferred would wait for ever.
    if (!wakesDeferred_) return;
    wakesDeferred_ = false;
    wake_.notify_all();
}

StagedFileCopy StagingWorkers::take(size_t ticket) {
    std::unique_lock lock(mutex_);
    if (jobs_.empty() || ticket != firstTicket_) {
        return {std::make_error_code(std::errc::invalid_argument), {}};
    }
    Job* job = &jobs_.front();
    if (job->state != State::done) {
        if (threads_.empty() || held_) {
            // No thread will run it: the taker copies it itself.
            job->state = State::running;
            // job stays valid without the lock, since push_back on a deque moves no element.
            lock.unlock();
            job->outcome.error =
                files_.copyToNewFile(job->source, job->target, false, job->outcome.copied);
            lock.lock();
            job->state = State::done;
            bytesAhead_ += job->outcome.copied.bytes;
        }
        wakeIfDeferred();
        done_.wait(lock, [&] { return jobs_.front().state == State::done; });
    }
    StagedFileCopy outcome = jobs_.front().outcome;
    bytesAhead_ -= outcome.copied.bytes;
    jobs_.pop_front();
    ++firstTicket_;
    return outcome;
}

bool StagingWorkers::ready(size_t ticket, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // A wrong ticket also counts as ready, because take() then returns invalid_argument at once.
    if (jobs_.empty() || ticket != firstTicket_ || threads_.empty() || held_) return true;
    wakeIfDeferred();
    return done_.wait_for(lock, wait, [&] { return jobs_.front().state == State::done; });
}

size_t StagingWorkers::untaken() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

uint64_t StagingWorkers::bytesAhead() const {
    std::lock_guard lock(mutex_);
    return bytesAhead_;
}

void StagingWorkers::rewind() {
    std::unique_lock lock(mutex_);
    held_ = true;
    // A worker writes its outcome through a pointer into jobs_, so the jobs are reset only when
    // none is running.
    done_.wait(lock, [&] { return running_ == 0; });
    for (Job& job : jobs_) {
        if (job.state != State::done) continue;
        if (!job.outcome.error) {
            files_.removeFile(job.target);
        }
        bytesAhead_ -= job.outcome.copied.bytes;
        job.outcome = {};
        job.state = State::queued;
    }
}

void StagingWorkers::resume() {
    std::lock_guard lock(mutex_);
    held_ = false;
    wake_.notify_all();
}

void StagingWorkers::stop() {
    {
        std::lock_guard lock(mutex_);
        if (threads_.empty()) return;
        stopping_ = true;
        wake_.notify_all();
    }
    // Joined with the lock released, as a worker needs it to finish its copy and see stopping_.
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void StagingWorkers::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Job* next = nullptr;
        wake_.wait(lock, [&] {
            if (stopping_) return true;
            if (held_) return false;
            for (Job& job : jobs_) {
                if (job.state == State::queued) {
                    next = &job;
                    return true;
                }
            }
            return false;
        });
        if (stopping_) return;
        next->state = State::running;
        ++running_;
        lock.unlock();
        StagedFileCopy outcome;
        outcome.error = files_.copyToNewFile(next->source, next->target, false, outcome.copied);
        lock.lock();
        next->outcome = outcome;
        next->state = State::done;
        bytesAhead_ += outcome.copied.bytes;
        --running_;
        // Wakes both kinds of waiter: take() and ready() look at the front job's state, rewind()
        // at running_.
        done_.notify_all();
    }
}

}  // namespace chromaset
