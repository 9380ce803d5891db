#include "core/util/text/text_lines.h"

#include <utility>

namespace chromaset {

TextLineReader::TextLineReader(std::string bytes) : bytes_(std::move(bytes)) {}

bool TextLineReader::readLine(std::string& line) {
    if (position_ >= bytes_.size()) return false;
    const size_t end = bytes_.find('\r', position_);
    if (end == std::string::npos) {
        // An unterminated last line is still a line.
        line.assign(bytes_, position_, std::string::npos);
        position_ = bytes_.size();
        return true;
    }
    line.assign(bytes_, position_, end - position_);
    position_ = end + 1;
    if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
    return true;
}

}  // namespace chromaset
