// SPDX-License-Identifier: MIT
#include "core/startup/end_with_failure.h"

#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"

namespace chromaset {

std::error_code writeResultValue(RegistryHive& currentUser, RunRecord& record,
                                 std::string_view value) {
    const std::error_code error =
        storeRegValue(layout::kInstallKey, currentUser, layout::kResultValue, value);
    if (error) return error;
    // Durable at once: after a power cut the host must find this run's value, not bring back
    // an earlier run's "1" from before this run's "2".
    currentUser.flush();
    record.resultWritten = std::string(value);
    return {};
}

std::string resultWriteFailureMessage(std::error_code error, bool installed) {
    const std::string reason = error.message();
    const std::string value = "HKEY_CURRENT_USER\\" + std::string(layout::kInstallKey) +
                              std::string(layout::kResultValue);
    if (installed) {
        return "The profiles were installed, but the result value " + value +
               " cannot be written (" + reason +
               "), so the installation cannot be reported as a success.";
    }
    return "The result value " + value + " cannot be written (" + reason +
           "), so the outcome could not be reported. Nothing was installed.";
}

StepEnd endWithFailure(const Services& services, RunRecord& record, const std::string& message) {
    return endWithFailure(services, record, message, {});
}

StepEnd endWithFailure(const Services& services, RunRecord& record, const std::string& message,
                       const std::string& detail) {
    // Not stored: the host reads no success either way, and the message says what failed.
    static_cast<void>(
        writeResultValue(services.registry.currentUser, record, layout::kResultFailed));
    const std::string full = detail.empty() ? message : message + " (" + detail + ")";
    logEvent("message", full);
    record.summary.failed(full);
    const StepEnd shown =
        detail.empty()
            ? services.ui.showMessage(message, std::string(kApplicationTitle))
            : services.ui.showMessageWithDetail(message, std::string(kApplicationTitle), detail);
    // A run ended while the message was open has closed its windows already.
    if (goesOn(shown)) services.ui.setMainWindowVisible(false);
    return StepEnd::RunEnded;
}

}  // namespace chromaset
