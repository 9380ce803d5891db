// SPDX-License-Identifier: MIT
// Driving the progress window during a copy, and the cancel confirmation it opens.
#pragma once

#include <cstdint>
#include <string>

#include "core/run_values.h"
#include "core/services.h"
#include "core/startup/program_end.h"

namespace chromaset {

// Raises the main and progress windows, disables Next, shows the window with Min 0,
// Max `total` and Value 0. RunEnded, with no window shown, when the front end learnt first
// that the run is to end.
StepEnd openProgressWindow(UserInterface& ui, ProgressBar& bar, int32_t total);
// Advances the bar by `files` (a step past Max leaves Value at Max - 1), shows `label` when
// given, and the percentage: round-half-even(Value * 100) / total, the remainder dropped.
void advanceProgress(UserInterface& ui, ProgressBar& bar, int32_t files,
                     const std::string* label = nullptr);
void closeProgressWindow(UserInterface& ui, ProgressBar& bar);

// The progress window's Cancel: the confirmation comes up, modeless, with the start-up texts'
// question and buttons, and copying goes on.
void progressCancel(UserInterface& ui, const StartupTexts& texts);
// The confirmation's No: it closes and the progress window joins the topmost band.
void confirmNo(UserInterface& ui);
// The confirmation's Yes: the result value becomes "2" and the run ends between two files
// (RunEnded). Copy procedures see RunEnded come out of processPendingEvents and put their
// completed folders in place before they pass it on.
StepEnd confirmYes(const Services& services, RunRecord& record);
// A signal to end the process (`signalName`, "SIGTERM"): the same end as the confirmation's
// Yes, wherever the run is; the log says which signal came and at what point of the run.
StepEnd endOnTerminationSignal(const Services& services, RunRecord& record,
                               const std::string& signalName);

}  // namespace chromaset
