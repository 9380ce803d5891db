// SPDX-License-Identifier: MIT
// Opening the activity log (CHROMASET_LOG) so that it can never stop a run: a log that cannot
// be opened costs a warning, and one that is not a regular file (a FIFO, a terminal) is
// written without blocking, so a FIFO with no reader, or one that stops reading, never hangs
// the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace chromaset {

// The log file opened for appending, or nullptr with `reason` set (the system's words).
std::FILE* openLogFile(const std::string& path, std::string& reason);

// The default log, $XDG_STATE_HOME/chromaset/chromaset.log (~/.local/state when
// XDG_STATE_HOME is unset, empty or not absolute); empty when there is no home folder.
std::string defaultLogPath();

// The size beyond which the default log starts afresh: the old one becomes FILE.1 (an older
// .1 goes), so the last runs stay, between one and two bounds of them.
inline constexpr uint64_t kDefaultLogBound = uint64_t{1} << 20;

// Opens the default log as openLogFile does, after creating its folder (0700) and, when it
// has grown beyond `bound`, moving it to PATH.1. Runs that start at once move it only once:
// the move is made under a lock on the file.
std::FILE* openBoundedLogFile(const std::string& path, uint64_t bound, std::string& reason);

// Writes `content` to `path` whole: into a temporary file beside it, renamed over it, so a
// reader never sees half a file. Where no file can be made beside it, `path` is written in
// place. False with `reason` set when neither works.
bool writeWholeFile(const std::string& path, const std::string& content, std::string& reason);

}  // namespace chromaset
