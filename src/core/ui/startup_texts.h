// SPDX-License-Identifier: MIT
// The texts of the user interface, read from the language's start-up text file.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/run_values.h"
#include "core/services.h"

namespace chromaset {

// Where a line of the start-up text file goes: a text of the main window, one of the
// StartupTexts that later steps show, or both.
struct StartupLine {
    int number;  // 1-based
    std::optional<MainText> mainText;
    std::string StartupTexts::*keptText;  // nullptr: none
};

// The one table of the lines that are used, in file order (lines 3, 4, 7, 10, 12 to 14 and
// 17 are not).
std::span<const StartupLine> startupLines();

// The file of a language: source root + Install/ICC/ICCData/<language> ICC Startup.txt.
std::string startupTextPath(const std::string& sourceRoot, const std::string& language);

// Reads the 24 lines of the language's file under `sourceRoot` (the English one when it is
// missing) into the main window's captions and `texts`. A line past the end of the file repeats the
// last line read; a missing file leaves every text empty. A bound that cut into the lines
// used is shown in a message; RunEnded when the run ended while it was open.
StepEnd loadStartupTexts(const Services& services, const std::string& sourceRoot,
                         std::string language, StartupTexts& texts);

}  // namespace chromaset
