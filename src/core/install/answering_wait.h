// SPDX-License-Identifier: MIT
// Waiting on the user-interface thread for work done on another thread (the copy of a large
// file, a commit) while the windows go on answering: a Cancel click brings up the
// confirmation at once, whatever the size of the file being copied.
//
// What a confirmed cancel does still takes effect between two files: a handler that ends the
// run during the wait is remembered, not passed on, and the caller passes it on once the file
// it waited for is accounted for, as if the events had been processed after that file.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <utility>

#include "core/startup/program_end.h"
#include "core/ui/user_interface.h"
#include "core/util/threads/wait_threads.h"

namespace chromaset {

class AnsweringWait {
  public:
    // How often the windows are let to handle their events while waiting.
    static constexpr std::chrono::milliseconds kInterval{10};

    explicit AnsweringWait(UserInterface& ui) : ui_(ui) {}

    // Returns once `ready(kInterval)` (which may wait up to that long) says true, processing
    // pending events between its calls. After an end was seen it only waits.
    void until(const std::function<bool(std::chrono::milliseconds)>& ready);

    // Runs `job` on another thread and waits for it as until() does; gives its result.
    template <typename Job>
    auto run(Job job) {
        auto outcome = runOnWaitThread(std::move(job));
        until([&](std::chrono::milliseconds wait) {
            return outcome.wait_for(wait) == std::future_status::ready;
        });
        return outcome.get();
    }

    // True when a handler ended the run during a wait.
    bool endSeen() const { return endSeen_; }
    // RunEnded when a handler ended the run during a wait; Continue otherwise.
    StepEnd passOnEnd() const { return endSeen_ ? StepEnd::RunEnded : StepEnd::Continue; }

  private:
    UserInterface& ui_;
    bool endSeen_ = false;
};

}  // namespace chromaset
