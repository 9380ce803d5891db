// SPDX-License-Identifier: MIT
#include "core/util/text/text_lines.h"

#include <utility>

namespace chromaset {
namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

TextLineReader::TextLineReader(std::string bytes, size_t maxLineBytes)
    : bytes_(std::move(bytes)), maxLineBytes_(maxLineBytes) {}

bool TextLineReader::readLine(std::string& line) {
    if (position_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\r', position_);
    // An unterminated last line is still a line.
    if (end == std::string::npos) end = bytes_.size();
    size_t length = end - position_;
    lastLineCut_ = length > maxLineBytes_;
    if (lastLineCut_) {
        cutLines_ = true;
        length = maxLineBytes_;
        // Back to the start of the character the limit falls in.
        while (length > 0 && isContinuationByte(bytes_[position_ + length])) --length;
    }
    line.assign(bytes_, position_, length);
    position_ = end + 1;
    if (position_ < bytes_.size() && bytes_[position_] == '\n') ++position_;
    return true;
}

}  // namespace chromaset
