// The texts of the user interface, read from the language's start-up text file.
#pragma once

#include <string>

#include "core/session.h"

namespace chromaset {

// The file of a language: source root + Install/ICC/ICCData/<language> ICC Startup.txt.
std::string startupTextPath(const Session& session, const std::string& language);

// Reads the 24 lines of the language's file (the English one when it is missing) into the
// main window's captions and the session's texts. A line past the end of the file repeats the
// last line read; a missing file leaves every text empty.
void LoadStartupText(Session& session, std::string language);

}  // namespace chromaset
