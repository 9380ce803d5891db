#include "core/install/colour_space_copy.h"

#include <string>

#include "core/install/list_inspection.h"
#include "core/install/registry_list.h"
#include "core/startup/registry_layout.h"
#include "core/util/files/disk_util.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {
namespace {

constexpr const char* kColourSpaces[] = {"RGB", "CMYK", "Gray"};

// Fills a hidden folder beside `destination` with the plain files of `source`, flushes it
// and renames it to `destination`. When a file cannot be copied nothing carries the name:
// the staging folder is removed, and the next run tries again.
void copyFolderThroughStaging(const std::string& source, const std::string& destination,
                              const std::string& name) {
    const std::string parent = resolveExistingPath(parentFolderOf(destination));
    if (createFolderPath(parent) == 0) return;
    const std::string staging = ensureTrailingBackslash(parent) + "." + name +
                                ".chromaset-staging-" + std::to_string(currentProcessId());
    removeFolderTree(staging);
    if (createFolderPath(staging) == 0) return;
    const std::string from = ensureTrailingBackslash(resolveExistingPath(source));
    for (const std::string& file : listFolderFiles(from)) {
        if (std::error_code error =
                copyFileData(from + file, ensureTrailingBackslash(staging) + file)) {
            logEvent("skip", from + file + ": " + error.message());
            removeFolderTree(staging);
            return;
        }
        logEvent("copy", from + file + " -> " + destination);
    }
    syncFileSystemOf(staging);
    const std::string target = ensureTrailingBackslash(parent) + name;
    if (std::error_code error = renameFolderIntoPlace(staging, target)) {
        // Another run finished the same folder first; its copy stands.
        removeFolderTree(staging);
        return;
    }
    syncFolder(parent);
    logEvent("folder", target);
}

}  // namespace

int16_t copyRgbCmykGray(Session& session) {
    for (const char* name : kColourSpaces) {
        const std::string source = session.iccSourceDir + name;
        const std::string destination = session.iccDestDir() + name;
        if (folderExists(source) != 0 && folderExists(destination) != 1) {
            copyFolderThroughStaging(source, destination, name);
        }
    }
    return 0;
}

int16_t copyXML(Session& session) {
    RegistryHive& hive = session.registry.currentUser;
    const std::string listKey = layout::listKey(session.packageId, layout::kXmlListName);
    // The count is not rounded here: "2.5" reads the entries 1 and 2. It is bounded like every
    // list count.
    double count = numericValue(readRegValue(listKey, hive, layout::kListCountValue));
    if (count > 32767) count = 32767;

    bool holdsAll = false;
    if (count != 0) {
        for (int32_t index = 1; index <= count; ++index) {
            if (isAllEntry(readRegValue(listKey, hive, std::to_string(index)))) holdsAll = true;
        }
    }

    const std::string xmlDestDir = session.xmlDestDir();
    if (holdsAll) {
        if (folderExists(session.xmlSourceDir) != 0) {
            if (folderExists(xmlDestDir) != 1) createFolderPath(xmlDestDir);
            copyFolderFiles(session.xmlSourceDir, xmlDestDir);
        }
    } else if (count > 0) {
        for (int32_t index = 1; index <= count; ++index) {
            const std::string name =
                listedFolderName(readRegValue(listKey, hive, std::to_string(index)));
            if (folderExists(xmlDestDir) != 1) createFolderPath(xmlDestDir);
            if (namesNothing(name)) {
                logEvent("skip", "XML list entry \"" + name + "\" leads outside its folder");
                continue;
            }
            if (fileExists(xmlDestDir + name) != 1) {
                copyFileToFolder(session.xmlSourceDir + name, xmlDestDir);
            }
        }
    }
    return 0;
}

}  // namespace chromaset
