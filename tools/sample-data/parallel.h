// SPDX-License-Identifier: MIT
// Running independent jobs on several threads.
#pragma once

#include <cstddef>
#include <functional>

namespace chromaset::sample {

// Calls job(0) .. job(count - 1), each once, on up to eight threads; rethrows the first
// exception a job threw once all threads have stopped.
void forEachParallel(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace chromaset::sample
