// SPDX-License-Identifier: MIT
// The size label under the model tree: what the selected sets will copy, with a folder that
// several selected sets share counted once, in bytes, kilobytes or megabytes; and, beside it,
// the free space of the destination and whether the selection fits there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tree/check_tree.h"
#include "core/tree/model_info.h"
#include "core/tree/number_format.h"
#include "core/tree/size_table.h"
#include "core/ui/own_texts.h"

namespace chromaset {

// The bytes of the selected entries' ICC and density folders. An entry is selected when the
// node of its set key is "All"; each folder name (compared as `fold` gives it) counts once
// per kind.
double selectionTotal(const CheckTree& tree, const std::vector<ModelInfoRecord>& entries,
                      const SizeTable& iccSizes, const SizeTable& trcSizes, const NameFold& fold);

// prefix + the figure and its unit: above 1,000,000 bytes in MB and above 1,000 in KB, both
// with two decimals, else in Bytes without decimals (decimal units: 1 KB = 1,000 bytes).
std::string sizeLabelText(std::string_view prefix, double total, const NumberFormat& format);

// A size as the label writes its figure and unit; with `gigabytes`, as the free-space line
// does (GB above 1,000,000,000 bytes). The free-space check's message speaks in these units.
std::string sizeInLabelUnits(double bytes, const NumberFormat& format, bool gigabytes = false);

// The line under the size label: "Space available: " and the free bytes in the label's units
// (with GB above 1,000,000,000 bytes).
// The line is one of our own texts, translated by `translate` when given.
std::string freeSpaceText(uint64_t freeBytes, const NumberFormat& format,
                          const OwnTextTranslator& translate = {});

// What the front end shows for the selection.
struct SelectionSize {
    std::string label;                     // the size label's text
    std::optional<std::string> freeSpace;  // the free-space line, when the space is known
    bool doesNotFit = false;               // the selection is larger than the free space
};

SelectionSize selectionSize(std::string_view prefix, double total,
                            std::optional<uint64_t> freeBytes, const NumberFormat& format,
                            const OwnTextTranslator& translate = {});

}  // namespace chromaset
