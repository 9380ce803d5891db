// SPDX-License-Identifier: MIT
// JapaneseFond: the Japanese interface's font, named in a file of the installation source,
// given to the controls that show start-up texts, to the cancel confirmation, to the wait
// window and to the folder picker. It sets no texts.
#pragma once

#include <string>

#include "core/run_values.h"
#include "core/services.h"

namespace chromaset {

// sourceRoot + Install/ICC/japanese.txt: line 1 the font's name, line 2 its size in points.
std::string japaneseFontFile(const std::string& sourceRoot);

// True when the language, upper-cased, is "JAPANESE".
bool isJapaneseLanguage(const std::string& language);

// Reads the font file and gives its font out, in this order: the main window its name
// (a failure so far shows "Illegal FontName", titled with the failure's description), then
// its size; Label1, Label2, Label3, Next, Reset and the size label name and size each; the
// confirmation its size, its message, No and Yes name and size; the wait window, its two
// labels and its Cancel button name and size; uiFontName; the folder picker the name at 9
// points. A missing file first shows "ERROR: missing file " and its path. Nothing fails
// beyond the messages; RunEnded when the run ended while one was open.
StepEnd applyJapaneseFond(const Services& services, const std::string& sourceRoot,
                          LanguageAndTexts& language);

}  // namespace chromaset
