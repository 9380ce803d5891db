// SPDX-License-Identifier: MIT
// The model tree's steps in a run: loading the size tables at start-up, building the tree
// from the model-information library, a toggle, Reset and the size label after each.
#pragma once

#include <memory>

#include "core/run_values.h"
#include "core/services.h"
#include "core/tree/check_tree.h"
#include "core/tree/model_tree.h"

namespace chromaset {

// The model-information library beside the program, and the variable that replaces it.
#ifdef _WIN32
inline constexpr char kModelLibraryFile[] = "qelinfo.dll";
#else
inline constexpr char kModelLibraryFile[] = "libqelinfo.so";
#endif
inline constexpr char kModelLibraryVariable[] = "CHROMASET_MODEL_LIBRARY";

// What the tree's steps work with: the services, the values they read, the run record (which
// the failure exit writes) and the tree they make and change.
struct TreeRun {
    const Services& services;
    const SourceFolders& source;            // where the size tables are
    const DestinationFolders& destination;  // what is installed there already, its free space
    const LanguageAndTexts& language;       // the texts, the size files' code page, the separators
    RunRecord& record;
    std::unique_ptr<ModelTree>& modelTree;  // made by the first step that needs it
};

// Reads "iccsize.txt" and "trcsize.txt" of the source's Install/ICC/ICCData folder into the
// size tables; a file that is missing or cannot be read leaves its table empty. A file cut at
// its bounds is shown in a message; RunEnded when the run ended while it was open.
StepEnd loadSizeTables(const TreeRun& run);

// Builds ModelTreeView: the check pictures, the destination's OutputDrivers and Program folders
// (missing: invalidFolderMessage and the failure exit), the records of the library (none:
// "qel info list is empty" and the failure exit), the nodes with their initial states, and
// the size label. RunEnded when one of these ended the run.
StepEnd buildModelTree(const TreeRun& run);

// A toggle of one node by the user, then the size label.
void toggleModelTreeNode(const TreeRun& run, NodeId node);
// Reset: every set's initial state from the destination as it is now, then the size label.
void resetModelTree(const TreeRun& run);
// The size label (and the free space under it) for the current selection.
void updateSelectionSize(const TreeRun& run);

}  // namespace chromaset
