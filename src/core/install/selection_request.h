// SPDX-License-Identifier: MIT
// The selection an unattended run is told to make instead of the tree's initial one: a text
// of lines "MODEL<TAB>SET" (line feeds or carriage returns and line feeds end them), where a
// SET of "*" takes every set of the model. An empty text selects nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/tree/model_tree.h"

namespace chromaset {

struct SetRequest {
    std::string model;
    std::string set;  // "*": every set of the model
    int line = 0;     // 1-based, for messages
};

struct SelectionRequest {
    std::vector<SetRequest> sets;
    // One text per line that could not be read (no TAB, an empty model or set name).
    std::vector<std::string> problems;
};

// Reads the lines; blank lines are passed over. Never fails: a line that cannot be read is
// described in `problems` and the others still count.
SelectionRequest parseSelectionRequest(std::string_view text);

// Makes the tree's selection the requested one: every set node that a request names "All",
// every other set node "None", the model nodes and the root following. Model and set names
// match as the tree's fold compares names (without regard to case). Returns one text per
// request that names no set of the tree.
std::vector<std::string> applySelectionRequest(ModelTree& model, const SelectionRequest& request);

}  // namespace chromaset
