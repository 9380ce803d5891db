// SPDX-License-Identifier: MIT
#include "ui/termination_signals.h"

namespace chromaset {

// Swaps the watched source: the old notifier goes first, a negative descriptor or empty `take`
// leaves nothing watched, and a zero from `take` emits nothing.
void TerminationSignals::watch(const TerminationSignalSource& source) {
    notifier_.reset();
    source_ = source;
    if (source_.descriptor < 0 || !source_.take) return;
    notifier_ = std::make_unique<QSocketNotifier>(source_.descriptor, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        if (const int number = source_.take()) emit received(number);
    });
}

}  // namespace chromaset
