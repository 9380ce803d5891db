// SPDX-License-Identifier: MIT
#include "core/install/answering_wait.h"

#include "core/startup/program_end.h"

namespace chromaset {

void AnsweringWait::until(const std::function<bool(std::chrono::milliseconds)>& ready) {
    while (!ready(endSeen_ ? std::chrono::milliseconds{1000} : kInterval)) {
        if (endSeen_) continue;
        try {
            ui_.processEventsWhileWaiting();
        } catch (const ProgramEnded&) {
            endSeen_ = true;
        }
    }
}

void AnsweringWait::passOnEnd() const {
    if (endSeen_) endProgram();
}

}  // namespace chromaset
