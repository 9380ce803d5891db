// SPDX-License-Identifier: MIT
// The result value and the failure exit shared by every step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/program_end.h"

namespace chromaset {

// The application title every message box carries unless a step names another.
inline constexpr std::string_view kApplicationTitle = "Chromaset";

// Writes `value` ("1" or "2") as the result value the host installer reads and, once it is
// stored, notes it in the run's record for the exit status. The registry's error, if any.
std::error_code writeResultValue(RegistryHive& currentUser, RunRecord& record,
                                 std::string_view value);

// The message of a run that stops because the result value could not be written (`error`
// says why): `installed` says whether the profiles were already in place.
std::string resultWriteFailureMessage(std::error_code error, bool installed);

// The failure exit: "2" is written first, so that a run killed while the message is up is
// not read as a success; then the message is shown and the main window closed. Always
// returns StepEnd::RunEnded, for the caller to pass on.
StepEnd endWithFailure(const Services& services, RunRecord& record, const std::string& message);
// The same for a message whose subject the box does not name: the log, the terminal and the
// report add `detail` (which folder, which registry values) in parentheses.
StepEnd endWithFailure(const Services& services, RunRecord& record, const std::string& message,
                       const std::string& detail);

}  // namespace chromaset
