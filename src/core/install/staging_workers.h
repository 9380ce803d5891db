// SPDX-License-Identifier: MIT
// A small pool of threads that copies files into staging ahead of the thread that shows the
// copy, in the order the files were queued. The showing thread takes the outcomes one by one
// in that order; the copies never touch the progress window, the registry or the copier's
// books, only the two paths they are given.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/util/files/file_system.h"
#include "core/util/machine.h"

namespace chromaset {

// How far the copy runs ahead of what the user has seen.
struct StagingTuning {
    size_t workers = 0;      // copy threads; 0: as many as the machine has processors, at most 4
    size_t aheadFiles = 64;  // files queued and not yet taken, at most
    uint64_t aheadBytes = uint64_t{64} << 20;  // bytes copied and not yet taken, about
};

// The number of copy threads `tuning` asks for on this machine; at least 1.
size_t copyThreadCount(const StagingTuning& tuning, const Machine& machine);

struct StagedFileCopy {
    std::error_code error;
    NewFileCopy copied;
};

class StagingWorkers {
  public:
    StagingWorkers(FileSystem& files, size_t threads);
    StagingWorkers(const StagingWorkers&) = delete;
    StagingWorkers& operator=(const StagingWorkers&) = delete;
    // stop()
    ~StagingWorkers();

    // Queues the copy of `source` to the new file `target`; the tickets count up from 0 in
    // the order of the calls.
    size_t submit(std::string source, std::string target);
    // The copies queued from deferWakes() on start at wakeForQueued(): a batch of folders
    // queued at once wakes the copy threads once, not once a file.
    void deferWakes();
    void wakeForQueued();
    // Waits for the copy of the oldest ticket not taken yet, which must be `ticket`, and
    // hands over its outcome.
    StagedFileCopy take(size_t ticket);
    // True once take(ticket) would not wait for a copy thread: the oldest copy not taken yet,
    // which must be `ticket`, is done (or no thread will run it). Waits at most `wait`.
    bool ready(size_t ticket, std::chrono::milliseconds wait);
    // Copies queued and not taken yet.
    size_t untaken() const;
    // Bytes copied by copies done and not taken yet.
    uint64_t bytesAhead() const;

    // Lets no further copy start, waits for those under way, deletes the files that the
    // copies not taken yet made and queues those copies again: the state in which a copy
    // redone now meets the disk as if nothing after it had been copied. resume() restarts.
    void rewind();
    void resume();
    // Lets no further copy start and waits for those under way. What the copies made stays
    // for the caller to remove with their folders.
    void stop();

  private:
    enum class State { queued, running, done };
    struct Job {
        std::string source;
        std::string target;
        State state = State::queued;
        StagedFileCopy outcome;
    };

    void work();
    // With the lock held.
    void wakeIfDeferred();

    FileSystem& files_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // workers: a job was queued, or stop/resume
    std::condition_variable done_;  // the taker: a job is done, or none is running
    std::deque<Job> jobs_;          // the untaken ones, oldest first
    size_t firstTicket_ = 0;        // the ticket of jobs_.front()
    size_t running_ = 0;
    uint64_t bytesAhead_ = 0;
    bool held_ = false;
    bool wakesDeferred_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace chromaset
