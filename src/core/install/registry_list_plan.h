// SPDX-License-Identifier: MIT
// The plan of the copy by registry lists: every folder the package's ICC list names, in list
// order, then every folder of its TRC (density) list, then the files of the PPD source folder.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/install/copy_plan.h"
#include "core/install/copy_run.h"

namespace chromaset {

// An entry whose folder the source lacks (a missing entry reads "-1") is no item: no empty
// folder is made for it, which every later run would take as installed. One warning names it,
// when its destination folder does not exist either.
class RegistryListPlan : public CopyPlan {
  public:
    explicit RegistryListPlan(const CopyRun& run) : run_(run) {}
    // Reads both lists again: each walk sees them as they are when it starts.
    void restart() override;
    std::optional<CopyItem> next() override;

  private:
    CopyRun run_;
    std::vector<CopyItem> items_;
    size_t next_ = 0;
    std::set<std::string> warned_;  // the entries warned of, by list and number
};

}  // namespace chromaset
