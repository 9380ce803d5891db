// SPDX-License-Identifier: MIT
// The plan of the copy by registry lists: every folder the package's ICC list names, in list
// order, then every folder of its TRC (density) list, then the files of the PPD source folder.
#pragma once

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
    // The first walk reads both lists; every walk gives the items that read made, so that
    // the walk that counts and the walk that copies agree, and tens of thousands of entries
    // are read once a run.
    void restart() override;
    std::optional<CopyItem> next() override;

  private:
    void readLists();

    CopyRun run_;
    bool read_ = false;
    std::vector<CopyItem> items_;
    size_t next_ = 0;
};

}  // namespace chromaset
