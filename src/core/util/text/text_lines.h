// SPDX-License-Identifier: MIT
// Reading the installation source's 8-bit text files line by line: a line ends at a carriage
// return or a carriage return and line feed; a lone line feed stays in the line; texts are
// taken untrimmed. A line longer than the reader's limit is cut there (never inside a UTF-8
// character) and the rest of it passed over, so that no line costs more than the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chromaset {

class TextLineReader {
  public:
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    explicit TextLineReader(std::string bytes, size_t maxLineBytes = kNoLimit);
    // The next line without its line end; false (and `line` untouched) past the end.
    bool readLine(std::string& line);
    // True when a line read so far was longer than the limit and was cut.
    bool cutLines() const { return cutLines_; }
    // True when the line the last readLine gave was cut.
    bool lastLineCut() const { return lastLineCut_; }
    // True when every byte has been read.
    bool atEnd() const { return position_ >= bytes_.size(); }

  private:
    std::string bytes_;
    size_t position_ = 0;
    size_t maxLineBytes_;
    bool cutLines_ = false;
    bool lastLineCut_ = false;
};

}  // namespace chromaset
