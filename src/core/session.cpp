// SPDX-License-Identifier: MIT
#include "core/session.h"

#include "core/startup/registry_layout.h"
#include "core/util/text/path_text.h"

namespace chromaset {

// Derives the destination folders and the package key from the session's current fields on each
// call, so destRoot and packageId must be set first. An empty destRoot yields a relative path such
// as "PPD" plus the separator.
std::string Session::iccDestDir() const {
    return destRoot + "ICCProFile" + kPathSeparator;
}
std::string Session::densityDestDir() const {
    return destRoot + "Density" + kPathSeparator;
}
std::string Session::ppdDestDir() const {
    return destRoot + "PPD" + kPathSeparator;
}
std::string Session::xmlDestDir() const {
    return destRoot + "XML Descriptions" + kPathSeparator;
}
std::string Session::packageKey() const {
    return layout::packageKey(packageId);
}

}  // namespace chromaset
