// SPDX-License-Identifier: MIT
// A sandbox for runs of the real program: sample data written by the generator, hives in the
// sandbox, the host's registry values set with chromaset-reg.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console_runner.h"

namespace chromaset::test {

class ConsoleFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // chromaset-reg with the sandbox's hives; its standard output.
    std::string reg(const std::vector<std::string>& arguments, int* exitStatus = nullptr);
    // Sets the values a host installer sets, for launch mode `mode`, and the two folder
    // lists.
    void setHost(const std::string& mode, const std::vector<std::string>& iccFolders,
                 const std::vector<std::string>& densityFolders);
    // The result value as the registry holds it at the end ("" when missing).
    std::string resultValue();
    // Adds `count` files of `bytes` bytes each to a new folder of the source's ICC folders.
    void addIccFolder(const std::string& name, int count, std::size_t bytes);
    ConsoleRun install(const std::string& target, const ConsoleOptions& options = {});
    // Files (not folders) anywhere under `folder`.
    static int countFiles(const std::filesystem::path& folder);

    std::filesystem::path root, source, target;
    std::map<std::string, std::string> environment;
    std::vector<std::string> iccFolders, densityFolders;
};

}  // namespace chromaset::test
