// The start-up sequence the main window runs when it loads.
#pragma once

#include <string>

#include "core/session.h"

namespace chromaset {

// Runs the sequence in its fixed order. Returns only when both lists leave the choice to the
// user and the main window is to wait for them; every other path ends the program.
void runStartupSequence(Session& session);

// The command line as the target folder: a relative folder (one that starts with neither a
// separator nor a double quote) is taken relative to `currentFolder`.
std::string absoluteCommandLine(const std::string& text, const std::string& currentFolder);

// Trims surrounding blanks (spaces only, as the registry readers do).
std::string trimBlanks(const std::string& text);

}  // namespace chromaset
