// SPDX-License-Identifier: MIT
#include "core/install/answering_wait.h"

namespace chromaset {

void AnsweringWait::until(const std::function<bool(std::chrono::milliseconds)>& ready) {
    // ready() does the blocking itself, so once no events are processed between calls a longer
    // slice does not spin.
    while (!ready(endSeen_ ? std::chrono::milliseconds{1000} : kInterval)) {
        if (endSeen_) continue;
        if (!goesOn(ui_.processEventsWhileWaiting())) endSeen_ = true;
    }
}

}  // namespace chromaset
