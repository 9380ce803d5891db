// SPDX-License-Identifier: MIT
// The activity log: a timestamped line for every registry write, folder created, file copied,
// message shown and the outcome. Without a log file the lines go nowhere, but the observer
// (the run's summary) still hears of every change and warning.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace chromaset {

// How a file reached the destination.
enum class FileCopyKind {
    newFile,        // no file of that name was there
    replacement,    // it replaced a file of that name
    intoNewFolder,  // into a folder being filled, which is installed once it is complete
};

// Hears what the log is told, whether or not a log file is open. Called under the log's lock:
// an observer must not log.
class ActivityObserver {
  public:
    virtual ~ActivityObserver() = default;
    // `folder` is the final folder of an intoNewFolder copy, empty otherwise.
    virtual void fileCopied(const std::string& /*source*/, const std::string& /*destination*/,
                            const std::string& /*folder*/, FileCopyKind /*kind*/,
                            uint64_t /*bytes*/) {}
    // A folder filled in staging took its final name.
    virtual void folderInstalled(const std::string& /*path*/) {}
    // Something left alone on purpose (installed already).
    virtual void skipped(const std::string& /*path*/, const std::string& /*reason*/) {}
    // Any other line.
    virtual void event(std::string_view /*kind*/, std::string_view /*text*/) {}
};

// Opens (appends to) the log file; an empty path closes it.
bool openEventLog(const std::string& path);
// Takes a file opened elsewhere as the log (the program opens its own so that a FIFO cannot
// block it); nullptr closes the log.
void adoptEventLog(std::FILE* file);
void logEvent(std::string_view kind, std::string_view text);
bool eventLogOpen();

// A file copied to `destination` ("copy" or "replace" in the log).
void logFileCopied(const std::string& source, const std::string& destination, FileCopyKind kind,
                   uint64_t bytes, const std::string& folder = {});
// A folder that took its final name complete.
void logFolderInstalled(const std::string& path);
// A folder or file left alone on purpose.
void logSkipped(const std::string& path, const std::string& reason);

// nullptr: none.
void setActivityObserver(ActivityObserver* observer);

// The run's first line. From beginRunLog on, lines are held back until the run knows its
// folders: logRunFolders then writes "run: DESCRIPTION; source ...; destination ..." and the
// held lines after it. endRunLog writes a first line that is still due (with the folders
// unknown) and the held lines; the program calls it before it ends.
void beginRunLog(std::string description);
void logRunFolders(const std::string& source, const std::string& destination);
void endRunLog();

}  // namespace chromaset
