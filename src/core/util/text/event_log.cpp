#include "core/util/text/event_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace chromaset {
namespace {

std::mutex logMutex;
std::FILE* logFile = nullptr;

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

bool eventLogOpen() {
    std::lock_guard lock(logMutex);
    return logFile != nullptr;
}

void logEvent(std::string_view kind, std::string_view text) {
    std::lock_guard lock(logMutex);
    if (!logFile) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // std::localtime shares one buffer; the log's lock keeps its callers apart.
    std::tm local{};
    if (const std::tm* parts = std::localtime(&seconds)) local = *parts;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(logFile, "%s.%03d %.*s: %.*s\n", stamp, static_cast<int>(millis),
                 static_cast<int>(kind.size()), kind.data(), static_cast<int>(text.size()),
                 text.data());
    std::fflush(logFile);
}

}  // namespace chromaset
