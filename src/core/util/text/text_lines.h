// Reading the installation source's 8-bit text files line by line: a line ends at a carriage
// return or a carriage return and line feed; a lone line feed stays in the line; texts are
// taken untrimmed.
#pragma once

#include <string>
#include <string_view>

namespace chromaset {

class TextLineReader {
  public:
    explicit TextLineReader(std::string bytes);
    // The next line without its line end; false (and `line` untouched) past the end.
    bool readLine(std::string& line);

  private:
    std::string bytes_;
    size_t position_ = 0;
};

}  // namespace chromaset
