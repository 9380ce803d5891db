// SPDX-License-Identifier: MIT
// The platform's real backends for the conformance suite, which runs the same cases on every
// platform: on POSIX the file system and a SQLite hive in a temporary folder, on Windows the
// Win32 file system and a key of the real registry made for the test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/util/files/file_system.h"
#include "core/util/machine.h"
#include "core/util/registry/registry.h"

namespace chromaset::conformance {

// A fresh, empty folder for one test (its path in the platform's form, UTF-8, without a final
// separator), removed with everything in it afterwards.
class Scratch {
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& path() const { return path_; }
    // `relative` ("a/b.txt", "/" between levels) below the folder, in the platform's form.
    std::string operator/(std::string_view relative) const;

  private:
    std::string path_;
};

// The path object of a UTF-8 path.
std::filesystem::path fsPath(const std::string& utf8);
// Writes a file (and the folders above it) with std::filesystem, not the backend under test.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
void setReadOnly(const std::string& path, bool readOnly);

std::unique_ptr<FileSystem> makeFileSystem();
// The platform's machine: its processes and processors.
std::unique_ptr<Machine> makeMachine();
// A hive that is empty when made and is gone afterwards: the root of every key path of the
// test.
std::unique_ptr<RegistryHive> makeScratchHive(const Scratch& scratch);

}  // namespace chromaset::conformance
