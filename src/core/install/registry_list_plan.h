// The plan of the copy by registry lists: every folder the package's ICC list names, in list
// order, then every folder of its TRC (density) list, then the files of the PPD source folder.
#pragma once

#include <string>
#include <vector>

#include "core/install/copy_plan.h"
#include "core/session.h"

namespace chromaset {

class RegistryListPlan : public CopyPlan {
  public:
    explicit RegistryListPlan(Session& session) : session_(session) {}
    // Reads both lists again: each walk sees them as they are when it starts.
    void restart() override;
    std::optional<CopyItem> next() override;

  private:
    Session& session_;
    std::vector<CopyItem> items_;
    size_t next_ = 0;
};

}  // namespace chromaset
