#include "core/install/copy_messages.h"

#include <cstdio>

namespace chromaset {

std::string readableSize(uint64_t bytes) {
    constexpr double kKilo = 1024.0;
    const double value = static_cast<double>(bytes);
    char text[64];
    if (value < kKilo * kKilo) {
        std::snprintf(text, sizeof text, "%.0f KB", value / kKilo);
    } else if (value < kKilo * kKilo * kKilo) {
        std::snprintf(text, sizeof text, "%.1f MB", value / (kKilo * kKilo));
    } else {
        std::snprintf(text, sizeof text, "%.1f GB", value / (kKilo * kKilo * kKilo));
    }
    return text;
}

std::string freeSpaceMessage(const std::string& destination, uint64_t needed, uint64_t free,
                             bool copiedBefore, const OwnTextTranslator& translate) {
    // A size's unit is ours to translate, its number is not.
    const auto size = [&](uint64_t bytes) {
        const std::string text = readableSize(bytes);
        const size_t blank = text.rfind(' ');
        return ownText(translate, "%1 %2",
                       {text.substr(0, blank), ownText(translate, text.substr(blank + 1))});
    };
    return ownText(translate,
                   "There is not enough free space in %1 to install the profiles: %2 are "
                   "needed, %3 are free.",
                   {destination, size(needed), size(free)}) +
           " " +
           ownText(translate,
                   copiedBefore ? "The profiles were not copied." : "Nothing was copied.");
}

std::string fileFailureMessage(const std::string& source, const std::string& destination,
                               std::error_code error) {
    return "The file " + source + " could not be copied to " + destination + ": " +
           error.message() + ".";
}

std::string folderFailureMessage(const std::string& folder, const StagingResult& result) {
    return "The folder " + folder + " could not be created (" + result.path +
           "): " + result.error.message() + ".";
}

std::string commitFailureMessage(const StagingResult& result) {
    if (result.nameTaken) {
        return "The folder " + result.path +
               " cannot be installed: something that is not a folder (a file or a link) "
               "carries its name.";
    }
    return "The copied files could not be put in place at " + result.path + ": " +
           result.error.message() + ".";
}

}  // namespace chromaset
