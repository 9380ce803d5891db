// SPDX-License-Identifier: MIT
// The sandbox of a test that runs the real programs: a fresh folder, and an environment that
// puts both hives into it, runs without windows and clears every other setting the program
// reads, so that the settings of the developer's own shell never reach a test run. An empty
// value means "unset" to the process runners.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace chromaset::test {

// A new folder under the system's temporary folder, its name starting with `prefix`; empty
// when none could be made.
// The whole content of a file, as bytes; empty when it cannot be read.
inline std::string readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::filesystem::path makeSandboxFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

inline std::map<std::string, std::string> unattendedEnvironment(const std::filesystem::path& root) {
    return {{"CHROMASET_HKCU", (root / "hkcu.sqlite").string()},
            {"CHROMASET_HKLM", (root / "hklm.sqlite").string()},
            {"CHROMASET_UNATTENDED", "1"},
            {"CHROMASET_LOG", ""},
            // Unset CHROMASET_LOG means the default log: it goes into the sandbox.
            {"XDG_STATE_HOME", (root / "state").string()},
            {"CHROMASET_SELECT", ""},
            {"CHROMASET_CODEPAGE", ""},
            {"CHROMASET_CONFIG_LIBRARY", ""},
            {"CHROMASET_MODEL_LIBRARY", ""},
            {"CHROMASET_QT_MODULE", ""},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""}};
}

}  // namespace chromaset::test
