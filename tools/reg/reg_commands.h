// SPDX-License-Identifier: MIT
// The operations of chromaset-reg over the two hives. Each prints its own output and
// messages and gives the exit code (0 done, 1 not done).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#ifdef _WIN32
#include "platform/win32/registry/win32_registry.h"
#else
#include "platform/registry/sqlite_hive.h"
#endif
#include "reg_data.h"
#include "reg_file.h"

namespace chromaset {

// The hives the tool works on: the real registry on Windows, the SQLite files elsewhere.
#ifdef _WIN32
using ToolHive = Win32RegistryHive;
#else
using ToolHive = SqliteHive;
#endif

inline constexpr std::string_view kToolName = "chromaset-reg";

struct RegTool {
    ToolHive& currentUser;
    ToolHive& localMachine;
    std::ostream& out;
    std::ostream& err;
    // Asks a Yes/No question on the terminal; nothing when there is no terminal to ask.
    std::optional<bool> (*ask)(const std::string& question);

    ToolHive& hive(RegRoot root) {
        return root == RegRoot::CurrentUser ? currentUser : localMachine;
    }
    // The hive as messages name it: its file (the root's name on Windows).
    std::string hiveName(RegRoot root);
    // Prints "chromaset-reg: ERROR: what" and gives 1.
    int error(const std::string& what);
    int success();
    // The message for a failed registry status ("" when the store has reported it).
    std::string statusText(int32_t status, RegRoot root, const std::string& notFound);
    // Prints the failure of a registry status; gives 1.
    int failure(int32_t status, RegRoot root, const std::string& notFound);
    // Confirms an overwrite or deletion unless `force`; false (with its message) when not.
    // `refusal` is the message when there is no terminal to ask.
    bool confirm(bool force, const std::string& question, const std::string& refusal);
};

// `name` is empty for the default value; `valueName` unset means every value.
int regQuery(RegTool& tool, RegRoot root, const std::string& typed,
             const std::optional<std::string>& valueName, bool recursive);
int regAdd(RegTool& tool, RegRoot root, const std::string& typed,
           const std::optional<std::string>& valueName, const std::optional<std::string>& type,
           const std::optional<std::string>& separator, const std::optional<std::string>& data,
           bool force);
enum class RegDeleteWhat { Key, Value, AllValues };
int regDelete(RegTool& tool, RegRoot root, const std::string& typed, RegDeleteWhat what,
              const std::string& valueName, bool force);
// Writes the key and its subkeys to `file` in `form` (the conventional form by default).
int regExport(RegTool& tool, RegRoot root, const std::string& typed, const std::string& file,
              bool force, RegFileForm form = RegFileForm::Unicode);
// The largest registry file import reads; larger files, and anything that is not a regular
// file, are refused with one line.
inline constexpr uint64_t kMaxRegFileBytes = uint64_t{64} << 20;
// Imports a registry file into both hives as one change: all of it or nothing.
int regImport(RegTool& tool, const std::string& file);

}  // namespace chromaset
