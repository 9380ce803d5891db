// SPDX-License-Identifier: MIT
// The generator's command line.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace chromaset::sample {

struct Options {
    std::string sourceDir;
    std::string targetDir;
    int sizeMb = 20;  // total of the ICC and density folders, in units of 1,000,000 bytes
    int models = 0;   // 0: chosen from the size
    std::uint64_t seed = 1;
    std::string packageId = "PHOTO-2026";
    std::string registryScript;  // empty: none written
    bool namedLists = false;     // the target's configuration names folders instead of "ALL"
};

struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
    std::string message;
};

using ParseResult = std::variant<Options, HelpRequest, VersionRequest, UsageError>;

ParseResult parseOptions(int argc, char** argv);
std::string usageText();

}  // namespace chromaset::sample
