// SPDX-License-Identifier: MIT
// The start-up sequence the main window runs when it loads.
#pragma once

#include <string>

#include "core/session.h"
#include "core/startup/program_end.h"

namespace chromaset {

// Runs the sequence in its fixed order. Every path ends the run, by the Next action, the
// failure exit or a cancel, so it returns StepEnd::RunEnded; where both lists leave the choice
// to the user, it returns once the main window has waited for the user and a handler has
// ended the run.
StepEnd runStartupSequence(Session& session);

// The command line as the target folder: a relative folder (one that starts with neither a
// separator nor a double quote) is taken relative to `currentFolder`.
std::string absoluteCommandLine(const std::string& text, const std::string& currentFolder);

// Trims surrounding blanks (spaces only, as the registry readers do).
std::string trimBlanks(const std::string& text);

}  // namespace chromaset
