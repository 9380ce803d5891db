// Opening the activity log (CHROMASET_LOG) so that it can never stop a run: a log that cannot
// be opened costs a warning, and one that is not a regular file (a FIFO, a terminal) is
// written without blocking, so a FIFO with no reader, or one that stops reading, never hangs
// the program.
#pragma once

#include <cstdio>
#include <string>

namespace chromaset {

// The log file opened for appending, or nullptr with `reason` set (the system's words).
std::FILE* openLogFile(const std::string& path, std::string& reason);

}  // namespace chromaset
