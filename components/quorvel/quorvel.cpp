// The configuration library: the data of the last file loaded, answered through the C
// interface. Loading replaces the data; a file that cannot be read or is malformed leaves no
// data at all, so every answer is empty, and the reason goes to standard error as one line.
#include "quorvel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "config_file.h"

namespace {

std::mutex dataLock;
quorvel::ConfigEntries data;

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
    if (!key) return nullptr;
    const auto found = data.find(std::string_view(key));
    return found == data.end() ? nullptr : &found->second;
}

}  // namespace

extern "C" {

int16_t loadDllData(const char* path) {
    quorvel::ParseFailure failure;
    const std::string file = path ? path : "";
    std::optional<quorvel::ConfigEntries> read = quorvel::readConfigFile(file, failure);
    std::lock_guard lock(dataLock);
    if (!read) {
        data.clear();
        if (failure.line > 0) {
            std::fprintf(stderr, "quorvel: %s:%d: %s; the file gives no configuration\n",
                         file.c_str(), failure.line, failure.reason.c_str());
        } else {
            std::fprintf(stderr, "quorvel: %s: %s; the file gives no configuration\n", file.c_str(),
                         failure.reason.c_str());
        }
        return 0;
    }
    data = std::move(*read);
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
    data.clear();
}

}  // extern "C"
