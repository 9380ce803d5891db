// The messages with which a copy that cannot go on ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "core/install/staged_folder_copy.h"
#include "core/session.h"

namespace chromaset {

// A warning line, on the terminal and in the log; the run goes on.
void warn(Session& session, const std::string& text);

// A size for people: "512 KB", "437.2 MB", "1.5 GB" (powers of 1024).
std::string readableSize(uint64_t bytes);

// Ends with "Nothing was copied." only when the run has copied nothing before (`copiedBefore`
// false); otherwise it says that the profiles were not copied.
std::string freeSpaceMessage(const std::string& destination, uint64_t needed, uint64_t free,
                             bool copiedBefore);
std::string fileFailureMessage(const std::string& source, const std::string& destination,
                               std::error_code error);
std::string folderFailureMessage(const std::string& folder, const StagingResult& result);
std::string commitFailureMessage(const StagingResult& result);

}  // namespace chromaset
