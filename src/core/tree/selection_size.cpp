// SPDX-License-Identifier: MIT
#include "core/tree/selection_size.h"

#include <unordered_set>

namespace chromaset {
namespace {

// Turns byte counts into the texts shown for a selection and compares the selection with the free
// space. selectionSize ties the parts together from a total the caller has already worked out;
// selectionTotal can produce one from the list and the tables. Both lines take their figure and
// unit from withUnit, but only the free-space line reaches GB.
std::string withUnit(double bytes, bool gigabytes, const NumberFormat& format) {
    if (gigabytes && bytes > 1e9) return formatGrouped(bytes / 1e9, 2, format) + " GB";
    // The unit is picked before rounding and the limits are exclusive: 1000 stays in Bytes, and
    // 999,999 shows as 1,000.00 KB with English separators.
    if (bytes > 1e6) return formatGrouped(bytes / 1e6, 2, format) + " MB";
    if (bytes > 1e3) return formatGrouped(bytes / 1e3, 2, format) + " KB";
    return formatGrouped(bytes, 0, format) + " Bytes";
}

}  // namespace

std::string sizeInLabelUnits(double bytes, const NumberFormat& format, bool gigabytes) {
    return withUnit(bytes, gigabytes, format);
}

double selectionTotal(const CheckTree& tree, const std::vector<ModelInfoRecord>& entries,
                      const SizeTable& iccSizes, const SizeTable& trcSizes, const NameFold& fold) {
    double total = 0;
    std::unordered_set<std::string> iccSeen;
    std::unordered_set<std::string> densitySeen;
    for (const ModelInfoRecord& entry : entries) {
        const NodeId node = tree.nodeByKey(entry.setKey());
        if (node == kNoNode || tree.state(node) != CheckState::All) continue;
        // Reached for checked entries only, so an unchecked set never uses up a folder that a
        // checked one shares.
        if (iccSeen.insert(fold(entry.iccFolderName)).second) {
            total += iccSizes.sizeOf(entry.iccFolderName);
        }
        if (densitySeen.insert(fold(entry.densityFolderName)).second) {
            total += trcSizes.sizeOf(entry.densityFolderName);
        }
    }
    return total;
}

std::string sizeLabelText(std::string_view prefix, double total, const NumberFormat& format) {
    return std::string(prefix) + withUnit(total, false, format);
}

std::string freeSpaceText(uint64_t freeBytes, const NumberFormat& format,
                          const OwnTextTranslator& translate) {
    // The number and its unit as the size label writes them; the unit is ours to translate.
    const std::string amount = withUnit(static_cast<double>(freeBytes), true, format);
    // Searched from the end, since the grouping separator may itself be a blank, as in "1 234.50
    // GB".
    const size_t blank = amount.rfind(' ');
    const std::string unit = ownText(translate, amount.substr(blank + 1));
    return ownText(translate, "Space available: %1",
                   {ownText(translate, "%1 %2", {amount.substr(0, blank), unit})});
}

SelectionSize selectionSize(std::string_view prefix, double total,
                            std::optional<uint64_t> freeBytes, const NumberFormat& format,
                            const OwnTextTranslator& translate) {
    SelectionSize size;
    size.label = sizeLabelText(prefix, total, format);
    if (freeBytes) {
        size.freeSpace = freeSpaceText(*freeBytes, format, translate);
        // A selection exactly as large as the free space still fits; with the space unknown, the
        // flag stays false.
        size.doesNotFit = total > static_cast<double>(*freeBytes);
    }
    return size;
}

}  // namespace chromaset
