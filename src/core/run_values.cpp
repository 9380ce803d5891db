// SPDX-License-Identifier: MIT
#include "core/run_values.h"

#include "core/startup/registry_layout.h"
#include "core/util/text/path_text.h"

namespace chromaset {

// Builds destination paths by plain concatenation, so root must already end in a separator:
// "/opt/app/" gives "/opt/app/ICCProFile" plus the separator. Nothing is cached, created or
// checked; a changed root shows in the next call.
std::string DestinationFolders::iccDir() const {
    return root + "ICCProFile" + kPathSeparator;
}
std::string DestinationFolders::densityDir() const {
    return root + "Density" + kPathSeparator;
}
std::string DestinationFolders::ppdDir() const {
    return root + "PPD" + kPathSeparator;
}
std::string DestinationFolders::xmlDir() const {
    return root + "XML Descriptions" + kPathSeparator;
}
std::string Package::key() const {
    return layout::packageKey(id);
}

}  // namespace chromaset
