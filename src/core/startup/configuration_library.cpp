// SPDX-License-Identifier: MIT
#include "core/startup/configuration_library.h"

#include <algorithm>

#include "core/startup/registry_layout.h"

namespace chromaset {

// Fetches values from the configuration library through one shared buffer and turns them into
// strings. Both methods load the data file before they ask for anything, and the length the
// library returns decides how much of the buffer is taken. A length of 70 gives 64 characters;
// zero or less returns early, before the cast could turn a negative into a huge size.
std::string valueFromBuffer(const ConfigValueBuffer& buffer, int16_t length) {
    if (length <= 0) return {};
    const size_t taken = std::min<size_t>(static_cast<size_t>(length), buffer.size());
    return std::string(buffer.data(), taken);
}

ConfigurationLibrary::ConfigurationLibrary(const ConfigurationFunctions& functions)
    : functions_(functions) {}

std::string ConfigurationLibrary::packageIdentifier(const std::string& dataFile) {
    functions_.loadDllData(dataFile.c_str());
    const int16_t length = functions_.getValue("INSTALL_PACKAGEID", buffer_.data());
    return valueFromBuffer(buffer_, length);
}

void ConfigurationLibrary::copyList(const std::string& dataFile, std::string_view listName,
                                    CountWrite countWrite, const ListValueWriter& write) {
    // The library takes a NUL-terminated name, which a string_view does not guarantee.
    const std::string list(listName);
    functions_.loadDllData(dataFile.c_str());
    const int16_t count = functions_.getListCount(list.c_str());
    const std::string countText = std::to_string(count);
    if (countWrite == CountWrite::afterRelease) {
        functions_.releaseDllData();
        write(std::string(layout::kListCountValue), countText);
    } else {
        write(std::string(layout::kListCountValue), countText);
        functions_.releaseDllData();
    }
    // The library's indexes start at 0, the written names at 1: a count of 3 asks for 0 to 2 and
    // writes "1" to "3". A zero or negative count writes no entries.
    for (int32_t index = 0; index < count; ++index) {
        functions_.loadDllData(dataFile.c_str());
        int32_t unused = 0;
        const int16_t length = functions_.getListItem(list.c_str(), index, buffer_.data(), &unused);
        functions_.releaseDllData();
        write(std::to_string(index + 1), valueFromBuffer(buffer_, length));
    }
}

}  // namespace chromaset
