// SPDX-License-Identifier: MIT
// The plan of the copy by the tree's selection: for each selected set, in tree order, its ICC
// folder, its density folder and its PPD file. A set's state is looked up when the walk
// reaches it, so a set the user toggles while earlier sets are being copied is copied or
// passed over by its new state. A look ahead walks on with the states as they are, for the
// engine to copy ahead; the walk itself looks again at each set's turn.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/install/copy_plan.h"
#include "core/install/copy_run.h"
#include "core/tree/model_tree.h"

namespace chromaset {

class SelectionPlan : public CopyPlan {
  public:
    SelectionPlan(const CopyRun& run, const ModelTree& model) : run_(run), model_(model) {}
    void restart() override;
    std::optional<CopyItem> next() override;
    // The user may toggle sets while the copy runs.
    bool choiceMayChange() const override { return true; }
    std::optional<CopyItem> lookAhead() override;
    void endLookAhead() override;

  private:
    struct Walk {
        size_t nextRecord = 0;
        std::deque<CopyItem> items;  // of the record the walk is in
    };

    std::optional<CopyItem> advance(Walk& walk);
    // The items of one selected record: its folders whose source exists, its PPD file when
    // it is at the source. The source is looked at once a run for each record: the walks
    // that count and copy, and the looks ahead, reuse what the first one found.
    const std::vector<CopyItem>& itemsOf(size_t recordIndex);
    void addItemsOf(const ModelInfoRecord& record, std::vector<CopyItem>& items);

    CopyRun run_;
    const ModelTree& model_;
    Walk walk_;
    Walk look_;  // ahead of walk_ by `lookedAt_` items
    size_t lookedAt_ = 0;
    std::set<std::string> warned_;  // the source folders warned of as missing
    std::vector<std::optional<std::vector<CopyItem>>> itemsOfRecord_;
    std::map<std::string, bool> ppdFound_;  // whether each PPD file named is at the source
};

// True when the tree shows the record's set node as "All".
bool recordSelected(const ModelTree& model, const ModelInfoRecord& record);

}  // namespace chromaset
