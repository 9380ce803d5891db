// SPDX-License-Identifier: MIT
// The end of a run as a value. Every step that can end the run returns a StepEnd, and its
// caller passes on anything but Continue at once, so nothing after the end runs. The type is
// [[nodiscard]]: a call whose end is dropped does not compile. runInstaller takes the exit
// status from the result value once the first step has returned; a front end that called a
// handler from its event loop closes its windows and leaves the loop when the handler returns
// RunEnded, and from then on its nested calls (processPendingEvents, a message) answer
// RunEnded to the step that is still under way, which then ends too.
#pragma once

namespace chromaset {

enum class [[nodiscard]] StepEnd{
    Continue,  // the run goes on
    RunEnded,  // the run is over: the result value is written, the windows are to close
    // The Next action returns to the tree: a selection the destination has no room for was
    // refused with its message, and nothing was copied.
    BackToSelection,
};

// True when the run goes on after a step that returned `end`.
constexpr bool goesOn(StepEnd end) {
    return end == StepEnd::Continue;
}

}  // namespace chromaset
