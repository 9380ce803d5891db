// SPDX-License-Identifier: MIT
// What the copy steps (the engine, its plans, the dry run's records, the colour-space and XML
// copies) work with: the services they reach, the values they only read, and the one record
// they add to.
#pragma once

#include "core/run_values.h"
#include "core/services.h"

namespace chromaset {

struct CopyRun {
    const Services& services;
    const GivenValues& given;               // whether the run is a dry run
    const SourceFolders& source;            // where the copied folders and files are
    const DestinationFolders& destination;  // where they go
    const Package& package;                 // whose lists name what to copy
    const LanguageAndTexts& language;       // the number format of the size messages
    RunRecord& record;                      // the files copied, the summary, the progress bar
};

}  // namespace chromaset
