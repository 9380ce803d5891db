// SPDX-License-Identifier: MIT
#include "platform/win32/machine/win32_machine.h"

#include <cstdint>
#include <thread>

#include "platform/win32/wide_text.h"

namespace chromaset {

// Ids of zero or below never count as gone, the rest go to the win32 helper, and copies follow the
// hardware thread count, or one when that is unknown.
bool Win32Machine::processGone(long processId) const {
    if (processId <= 0) return false;
    if (static_cast<unsigned long>(processId) > 0xFFFFFFFFul) return true;
    return win32::processGone(static_cast<uint32_t>(processId));
}

size_t Win32Machine::parallelCopies() const {
    const unsigned known = std::thread::hardware_concurrency();
    return known > 0 ? known : 1;
}

}  // namespace chromaset
