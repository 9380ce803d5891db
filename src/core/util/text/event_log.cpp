// SPDX-License-Identifier: MIT
#include "core/util/text/event_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

namespace chromaset {
namespace {

std::mutex logMutex;
std::FILE* logFile = nullptr;
ActivityObserver* observer = nullptr;
// The run's first line, while it waits for the folders; the lines held back meanwhile.
std::optional<std::string> pendingRunLine;
std::vector<std::string> heldLines;
// Held lines beyond this go straight to the file: a run that waits long for its folders
// (a folder picker left open) does not grow without bound.
constexpr size_t kMaxHeldLines = 256;

using Clock = std::chrono::system_clock;
// When the run began: its first line carries this time, before the lines held back.
Clock::time_point runStart;

std::string stampedLine(std::string_view kind, std::string_view text,
                        Clock::time_point now = Clock::now()) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // localtime_r reads the time zone once; std::localtime looks at its file again for
    // every line. Windows's C runtime has the same call as localtime_s.
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char millisText[8];
    std::snprintf(millisText, sizeof millisText, ".%03d", static_cast<int>(millis));
    std::string line = stamp;
    line += millisText;
    line += ' ';
    line += kind;
    line += ": ";
    line += text;
    line += '\n';
    return line;
}

// A file's copy line waits in the buffer for the next line of another kind (the folder it
// went into being put in place, the outcome) or a full buffer: tens of thousands of small
// files cost one write for many lines instead of one each. Every other line goes out at once,
// with those before it.
void writeLine(const std::string& line, bool flush = true) {
    if (!logFile) return;
    std::fwrite(line.data(), 1, line.size(), logFile);
    if (flush) std::fflush(logFile);
}

void writeHeld() {
    for (const std::string& line : heldLines) writeLine(line);
    heldLines.clear();
}

// Called with the lock held.
void writeEvent(std::string_view kind, std::string_view text, bool flush = true) {
    if (!logFile) return;
    std::string line = stampedLine(kind, text);
    if (pendingRunLine && heldLines.size() < kMaxHeldLines) {
        heldLines.push_back(std::move(line));
        return;
    }
    writeLine(line, flush);
}

}  // namespace

bool openEventLog(const std::string& path) {
    std::lock_guard lock(logMutex);
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    if (path.empty()) return true;
    logFile = std::fopen(path.c_str(), "a");
    return logFile != nullptr;
}

void adoptEventLog(std::FILE* file) {
    std::lock_guard lock(logMutex);
    if (logFile) std::fclose(logFile);
    logFile = file;
}

bool eventLogOpen() {
    std::lock_guard lock(logMutex);
    return logFile != nullptr;
}

void logEvent(std::string_view kind, std::string_view text) {
    std::lock_guard lock(logMutex);
    if (observer) observer->event(kind, text);
    writeEvent(kind, text);
}

void logFileCopied(const std::string& source, const std::string& destination, FileCopyKind kind,
                   uint64_t bytes, const std::string& folder) {
    std::lock_guard lock(logMutex);
    if (observer) observer->fileCopied(source, destination, folder, kind, bytes);
    writeEvent(kind == FileCopyKind::replacement ? "replace" : "copy",
               source + " -> " + destination, false);
}

void logFolderInstalled(const std::string& path) {
    std::lock_guard lock(logMutex);
    if (observer) observer->folderInstalled(path);
    writeEvent("folder", path);
}

void logSkipped(const std::string& path, const std::string& reason) {
    std::lock_guard lock(logMutex);
    if (observer) observer->skipped(path, reason);
    writeEvent("skip", path + ": " + reason);
}

void setActivityObserver(ActivityObserver* newObserver) {
    std::lock_guard lock(logMutex);
    observer = newObserver;
}

void beginRunLog(std::string description) {
    std::lock_guard lock(logMutex);
    pendingRunLine = std::move(description);
    runStart = Clock::now();
    heldLines.clear();
}

void logRunFolders(const std::string& source, const std::string& destination) {
    std::lock_guard lock(logMutex);
    if (!pendingRunLine) return;
    const std::string line = stampedLine(
        "run", *pendingRunLine + "; source " + source + "; destination " + destination, runStart);
    pendingRunLine.reset();
    writeLine(line);
    writeHeld();
}

void endRunLog() {
    std::lock_guard lock(logMutex);
    if (!pendingRunLine) return;
    const std::string line =
        stampedLine("run", *pendingRunLine + "; source unknown; destination unknown", runStart);
    pendingRunLine.reset();
    writeLine(line);
    writeHeld();
}

}  // namespace chromaset
