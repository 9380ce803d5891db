// SPDX-License-Identifier: MIT
// The start-up sequence the main window runs when it loads.
#pragma once

#include <string>

#include "core/session.h"

namespace chromaset {

// Runs the sequence in its fixed order. Never returns: every path ends the program, by the
// Next action, the failure exit or a cancel (ProgramEnded). Where both lists leave the choice
// to the user, the run fails for now: the model tree the main window would wait on is not
// built yet.
[[noreturn]] void runStartupSequence(Session& session);

// The command line as the target folder: a relative folder (one that starts with neither a
// separator nor a double quote) is taken relative to `currentFolder`.
std::string absoluteCommandLine(const std::string& text, const std::string& currentFolder);

// Trims surrounding blanks (spaces only, as the registry readers do).
std::string trimBlanks(const std::string& text);

}  // namespace chromaset
