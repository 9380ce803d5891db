// SPDX-License-Identifier: MIT
// The material that belongs to no printer model: the colour-space profile folders and the
// XML descriptions.
#pragma once

#include "core/install/copy_run.h"

namespace chromaset {

// Installs the "RGB", "CMYK" and "Gray" folders of the source's ICC folder into the
// destination's, each only when it is not there yet. Each is filled in a hidden staging
// folder and renamed into place when complete, so no half-filled folder carries its name.
void copyRgbCmykGray(const CopyRun& run);

// Installs the XML descriptions the package's XML list names (only those missing), or the
// whole folder (replacing what is there) when the list holds "ALL". A file that cannot be
// copied is passed over, and the log says which and why.
void copyXML(const CopyRun& run);

}  // namespace chromaset
