// The optional activity log (CHROMASET_LOG=FILE): a timestamped line for every registry
// write, folder created, file copied, message shown and the outcome. Without a log file every
// call is a no-op.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace chromaset {

// Opens (appends to) the log file; an empty path closes it.
bool openEventLog(const std::string& path);
// Takes a file opened elsewhere as the log (the program opens its own so that a FIFO cannot
// block it); nullptr closes the log.
void adoptEventLog(std::FILE* file);
void logEvent(std::string_view kind, std::string_view text);
bool eventLogOpen();

}  // namespace chromaset
