// SPDX-License-Identifier: MIT
// The configuration library: the data of the last file loaded, answered through the C
// interface. Loading replaces the data; a file that cannot be read or is malformed leaves no
// data at all, so every answer is empty, and the reason goes to standard error as one line.
//
// Callers load the file again for every single entry they ask for, so the entries of the last
// file read are kept, also across a release, and a load of the same, unchanged file (same
// identity: device, inode, size, change times) takes them again without reading it. File times
// advance in coarse steps, so a file changed just before or while it was read could keep its
// identity through a later write: such a file is read again every time until it has been
// left alone for a while.
#include "quorvel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "config_file.h"

namespace {

struct ReadFile {
    std::string path;
    quorvel::FileIdentity identity;
    bool settled = false;  // its times lie well before the read began
    quorvel::ConfigEntries entries;
};

// How long before the read a file's last change must lie for its identity to be trusted.
constexpr long long kSettledNanoseconds = 200'000'000;

long long nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::mutex dataLock;
std::optional<ReadFile> lastRead;
bool loaded = false;  // the answers come from lastRead

int16_t lengthResult(size_t length) {
    return static_cast<int16_t>(std::min<size_t>(length, INT16_MAX));
}

// Writes a value into a caller's buffer of QUORVEL_VALUE_BUFFER_SIZE bytes.
int16_t writeValue(const std::string& value, char* buffer) {
    const size_t copied = std::min<size_t>(value.size(), QUORVEL_VALUE_BUFFER_SIZE);
    std::memcpy(buffer, value.data(), copied);
    if (copied < QUORVEL_VALUE_BUFFER_SIZE) buffer[copied] = '\0';
    return lengthResult(value.size());
}

const std::vector<std::string>* valuesOf(const char* key) {
    if (!loaded || !key) return nullptr;
    const auto found = lastRead->entries.find(std::string_view(key));
    return found == lastRead->entries.end() ? nullptr : &found->second;
}

}  // namespace

extern "C" {

int16_t loadDllData(const char* path) {
    const std::string file = path ? path : "";
    std::lock_guard lock(dataLock);
    if (lastRead && lastRead->settled && lastRead->path == file) {
        const std::optional<quorvel::FileIdentity> now = quorvel::identityOf(file);
        if (now && *now == lastRead->identity) {
            loaded = true;
            return 1;
        }
    }
    loaded = false;
    lastRead.reset();
    quorvel::ParseFailure failure;
    quorvel::FileIdentity identity;
    timespec readAt{};
    clock_gettime(CLOCK_REALTIME, &readAt);
    std::optional<quorvel::ConfigEntries> read = quorvel::readConfigFile(file, failure, &identity);
    if (!read) {
        if (failure.line > 0) {
            std::fprintf(stderr, "quorvel: %s:%d: %s; the file gives no configuration\n",
                         file.c_str(), failure.line, failure.reason.c_str());
        } else {
            std::fprintf(stderr, "quorvel: %s: %s; the file gives no configuration\n", file.c_str(),
                         failure.reason.c_str());
        }
        return 0;
    }
    const long long changedLast =
        std::max(nanoseconds(identity.modified), nanoseconds(identity.changed));
    const bool settled = changedLast < nanoseconds(readAt) - kSettledNanoseconds;
    lastRead = ReadFile{file, identity, settled, std::move(*read)};
    loaded = true;
    return 1;
}

int16_t getValue(const char* key, char* buffer) {
    std::lock_guard lock(dataLock);
    const std::vector<std::string>* values = valuesOf(key);
    if (!values || !buffer) return 0;
    return writeValue(values->front(), buffer);
}

int16_t getListCount(const char* key) {
    std::lock_guard lock(dataLock);
    const std::vector<std::string>* values = valuesOf(key);
    return values ? lengthResult(values->size()) : 0;
}

int16_t getListItem(const char* key, int32_t index, char* buffer, int32_t* status) {
    std::lock_guard lock(dataLock);
    const std::vector<std::string>* values = valuesOf(key);
    const bool inList =
        values && buffer && index >= 0 && static_cast<size_t>(index) < values->size();
    if (status) *status = inList ? 0 : -1;
    if (!inList) return 0;
    return writeValue((*values)[static_cast<size_t>(index)], buffer);
}

void releaseDllData(void) {
    std::lock_guard lock(dataLock);
    loaded = false;
}

}  // extern "C"
