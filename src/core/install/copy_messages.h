// SPDX-License-Identifier: MIT
// The messages with which a copy that cannot go on ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "core/install/staged_folder_copy.h"
#include "core/tree/number_format.h"
#include "core/ui/own_texts.h"
#include "core/ui/user_interface.h"

namespace chromaset {

// A warning line, on the terminal and in the log; the run goes on.
void warn(UserInterface& ui, const std::string& text);

// The sizes in the size label's units ("199.97 MB are needed, 20.00 MB are free", decimal
// units, the user's separators). Ends with "Nothing was copied." only when the run has copied
// nothing before (`copiedBefore` false); otherwise it says that the profiles were not copied.
// One of our own texts, translated by `translate` when given.
std::string freeSpaceMessage(const std::string& destination, uint64_t needed, uint64_t free,
                             bool copiedBefore, const NumberFormat& format,
                             const OwnTextTranslator& translate = {});
std::string fileFailureMessage(const std::string& source, const std::string& destination,
                               std::error_code error);
std::string folderFailureMessage(const std::string& folder, const StagingResult& result);
std::string commitFailureMessage(const StagingResult& result);

}  // namespace chromaset
