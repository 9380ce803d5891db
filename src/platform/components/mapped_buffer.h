// SPDX-License-Identifier: MIT
// A component buffer of anonymous mapped memory: zero when mapped, so it needs no clearing,
// and backed by huge pages where the system offers them.
#pragma once

#include <cstddef>
#include <memory>

#include "core/components/component_loader.h"

namespace chromaset {

// nullptr when the memory cannot be mapped.
std::unique_ptr<ComponentBuffer> mapZeroedBuffer(size_t bytes);

}  // namespace chromaset
