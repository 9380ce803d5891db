// SPDX-License-Identifier: MIT
#include "core/install/copy_messages.h"

#include <cstdio>

#include "core/tree/selection_size.h"
#include "core/util/text/event_log.h"

namespace chromaset {

// Builds the sentences shown when a copy cannot go on, and passes warnings to the log and the user
// interface. The message builders only return text; showing it or ending the run is left to the
// caller. The free-space message goes through the translator piece by piece, while the failure
// messages are joined in English around the system's error text.
void warn(UserInterface& ui, const std::string& text) {
    logEvent("warning", text);
    ui.showWarning(text);
}

std::string freeSpaceMessage(const std::string& destination, uint64_t needed, uint64_t free,
                             bool copiedBefore, const NumberFormat& format,
                             const OwnTextTranslator& translate) {
    // A size's unit is ours to translate, its number is not.
    const auto size = [&](uint64_t bytes, bool gigabytes) {
        // The last blank is the one before the unit, so "199.97 MB" splits into "199.97" and "MB",
        // and a number that itself contains blanks stays whole.
        const std::string text = sizeInLabelUnits(static_cast<double>(bytes), format, gigabytes);
        const size_t blank = text.rfind(' ');
        return ownText(translate, "%1 %2",
                       {text.substr(0, blank), ownText(translate, text.substr(blank + 1))});
    };
    return ownText(translate,
                   "There is not enough free space in %1 to install the profiles: %2 are "
                   "needed, %3 are free.",
                   {destination, size(needed, false), size(free, true)}) +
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
    // Tested first because a taken name needs its own explanation; this branch leaves result.error
    // unread.
    if (result.nameTaken) {
        return "The folder " + result.path +
               " cannot be installed: something that is not a folder (a file or a link) "
               "carries its name.";
    }
    return "The copied files could not be put in place at " + result.path + ": " +
           result.error.message() + ".";
}

}  // namespace chromaset
