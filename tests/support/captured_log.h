// SPDX-License-Identifier: MIT
// The activity log held in memory for as long as this object lives, so that a test reads what
// a step logged without a log file on disk.
#pragma once

#include <stdio.h>

#include <cstdlib>
#include <string>

#include "core/util/text/event_log.h"

namespace chromaset::test {

class CapturedLog {
  public:
    CapturedLog() {
        file_ = open_memstream(&buffer_, &size_);
        adoptEventLog(file_);
    }
    ~CapturedLog() {
        adoptEventLog(nullptr);  // closes the stream
        std::free(buffer_);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Every line logged so far (each line is flushed as it is written).
    std::string text() const { return buffer_ ? std::string(buffer_, size_) : std::string(); }

  private:
    FILE* file_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

}  // namespace chromaset::test
