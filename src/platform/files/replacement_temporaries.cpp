// SPDX-License-Identifier: MIT
// The temporary files of file replacements: ".chromaset-<process id>-<start>-<n>.tmp" beside
// the file they replace, where <start> is the process's start time (in clock ticks since
// boot), so that a process that reuses the id of a dead one is not taken for it.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "platform/files/posix_paths.h"

namespace chromaset::posix {
namespace {

constexpr std::string_view kPrefix = ".chromaset-";
constexpr std::string_view kSuffix = ".tmp";

// The start time of a process from /proc/<id>/stat (field 22); nothing when unknown.
std::optional<uint64_t> processStartTime(long processId) {
    std::ifstream in("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    // The command name in parentheses may hold blanks; the fields after it are plain.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    size_t position = close + 1;
    // Field 3 (the state) follows the name; the start time is field 22.
    for (int field = 3; field < 22; ++field) {
        position = line.find(' ', position + 1);
        if (position == std::string::npos) return std::nullopt;
    }
    uint64_t value = 0;
    bool any = false;
    for (size_t i = position + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(line[i] - '0');
        any = true;
    }
    return any ? std::optional<uint64_t>(value) : std::nullopt;
}

// This process's start time, or a random number where it cannot be learnt.
uint64_t ownStartMark() {
    static const uint64_t mark = [] {
        if (std::optional<uint64_t> start = processStartTime(::getpid())) return *start;
        return static_cast<uint64_t>(std::random_device{}() % 1000000);
    }();
    return mark;
}

bool readNumber(std::string_view& text, uint64_t& value) {
    value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 19) {
        value = value * 10 + static_cast<uint64_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0) return false;
    text.remove_prefix(digits);
    return true;
}

}  // namespace

std::string replacementTemporaryName(const std::string& folder) {
    static std::atomic<uint64_t> counter{0};
    const uint64_t n = counter.fetch_add(1);
    return joinPath(folder, std::string(kPrefix) + std::to_string(::getpid()) + "-" +
                                std::to_string(ownStartMark()) + "-" + std::to_string(n) +
                                std::string(kSuffix));
}

bool isAbandonedReplacementTemporary(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    std::string_view rest =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    uint64_t processId = 0;
    uint64_t start = 0;
    uint64_t counter = 0;
    if (!readNumber(rest, processId) || !rest.starts_with('-')) return false;
    rest.remove_prefix(1);
    if (!readNumber(rest, start) || !rest.starts_with('-')) return false;
    rest.remove_prefix(1);
    if (!readNumber(rest, counter) || !rest.empty()) return false;
    if (processId == 0 || processId > 0x7fffffffULL) return false;
    if (processGone(static_cast<long>(processId))) return true;
    // The id is in use: by the process that made the file only when it started then.
    const std::optional<uint64_t> started = processStartTime(static_cast<long>(processId));
    return started && *started != start;
}

}  // namespace chromaset::posix
