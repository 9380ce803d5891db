// SPDX-License-Identifier: MIT
// Helpers for the sample-data tests: temporary folders, running the generator, reading files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace sample_test {

namespace fs = std::filesystem;

using chromaset::test::TempFolder;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the generator with `args`, in `workDir` (its output is kept there as well).
RunResult runTool(const std::vector<std::string>& args, const fs::path& workDir);
// Runs a shell script with one extra environment variable.
RunResult runScript(const fs::path& script, const std::string& envName, const std::string& envValue,
                    const fs::path& workDir);

std::string readBytes(const fs::path& file);
// The lines of a text whose every line ends in CR LF; fails the test on a bare CR or LF.
std::vector<std::string> crlfLines(const std::string& text);
std::vector<std::string> splitOn(const std::string& text, char separator);

// ICU: the UTF-8 text of `bytes` in the converter's code page; throws on an unmapped byte.
std::string decodeWith(std::string_view bytes, const char* converter);
bool isValidUtf8(std::string_view bytes);

}  // namespace sample_test
