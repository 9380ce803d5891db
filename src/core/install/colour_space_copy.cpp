// SPDX-License-Identifier: MIT
#include "core/install/colour_space_copy.h"

#include <string>
#include <vector>

#include "core/install/copy_messages.h"
#include "core/install/dead_run_leftovers.h"
#include "core/install/dry_run.h"
#include "core/install/list_inspection.h"
#include "core/install/registry_list.h"
#include "core/install/staged_folder_copy.h"
#include "core/startup/registry_layout.h"
#include "core/util/files/disk_util.h"
#include "core/util/registry/registry_util.h"
#include "core/util/text/event_log.h"
#include "core/util/text/numeric_value.h"

namespace chromaset {
namespace {

constexpr const char* kColourSpaces[] = {"RGB", "CMYK", "Gray"};

}  // namespace

void copyRgbCmykGray(Session& session) {
    // Each folder is filled in staging and renamed into place when complete, so no
    // half-filled folder carries its name. A folder whose file cannot be copied is left out
    // whole (the next run tries again); failures are not reported.
    removeDeadRunLeftovers(session.services(), session.given, session.destination, session.record);
    StagedFolderCopy copier(session.fileSystem, session.machine);
    for (const char* name : kColourSpaces) {
        const std::string source = session.source.iccDir + name;
        const std::string destination = session.destination.iccDir() + name;
        if (folderExists(session.fileSystem, source) == 0) continue;
        if (folderExists(session.fileSystem, destination) == 1) {
            logSkipped(session.fileSystem.resolvePath(destination), "installed already");
            continue;
        }
        if (session.fileSystem.entryExists(destination)) {
            logEvent("skip", destination +
                                 " is not installed: something that is not a folder carries "
                                 "its name");
            continue;
        }
        if (session.given.dryRun) {
            planNewFolder(session, source, session.fileSystem.resolvePath(destination));
            continue;
        }
        if (StagingResult result = copier.beginFolder(destination)) {
            logEvent("skip", destination + ": " + result.error.message());
            continue;
        }
        const std::string from = ensureTrailingSeparator(session.fileSystem.resolvePath(source));
        StagingResult failed;
        for (const std::string& file : session.fileSystem.listFiles(from)) {
            if ((failed = copier.addFile(from + file, file))) break;
        }
        if (failed) {
            logEvent("skip", failed.path + ": " + failed.error.message());
            copier.abandonFolder();
        } else {
            copier.finishFolder();
        }
    }
    if (StagingResult result = copier.commit()) {
        logEvent("skip", result.path + ": " + result.error.message());
    }
}

void copyXML(Session& session) {
    RegistryHive& hive = session.registry.currentUser;
    const std::string listKey = layout::listKey(session.package.id, layout::kXmlListName);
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

    // The replacements below meet no temporary file that a dead run left.
    removeDeadRunLeftovers(session.services(), session.given, session.destination, session.record);
    const std::string xmlDestDir = session.destination.xmlDir();
    FileSystem& files = session.fileSystem;
    // Failures are passed over; the log says which file and why (a folder that could not be
    // made, rather than the missing folder each copy then meets).
    if (holdsAll && session.given.dryRun) {
        if (folderExists(files, session.source.xmlDir) != 0) {
            planFolderFiles(session, session.source.xmlDir, files.resolvePath(xmlDestDir));
        }
    } else if (holdsAll) {
        if (folderExists(files, session.source.xmlDir) != 0) {
            // The copy makes the folder first, and a folder it cannot make is the reason each
            // file gives.
            std::vector<FileCopyFailure> failures;
            session.record.filesCopied +=
                copyFolderFiles(files, session.source.xmlDir, xmlDestDir, failures);
            for (const FileCopyFailure& failure : failures) {
                logEvent("skip",
                         fileFailureMessage(failure.source, failure.destination, failure.error));
            }
        }
    } else if (count > 0) {
        for (int32_t index = 1; index <= count; ++index) {
            const std::string name =
                listedFolderName(readRegValue(listKey, hive, std::to_string(index)));
            std::error_code folderError;
            if (folderExists(files, xmlDestDir) != 1 && !session.given.dryRun) {
                folderError = createFolders(files, xmlDestDir);
            }
            if (namesNothing(name)) {
                logEvent("skip", "XML list entry \"" + name + "\" leads outside its folder");
                continue;
            }
            if (fileExists(files, xmlDestDir + name) == 1) {
                logSkipped(files.resolvePath(xmlDestDir + name), "installed already");
            } else if (session.given.dryRun) {
                if (fileExists(files, session.source.xmlDir + name) == 1) {
                    planFileCopy(session, session.source.xmlDir + name,
                                 files.resolvePath(xmlDestDir + name));
                }
            } else {
                const std::string source = session.source.xmlDir + name;
                bool copied = false;
                const std::error_code error = copyFileIntoFolder(files, source, xmlDestDir, copied);
                if (copied) ++session.record.filesCopied;
                if (error) {
                    logEvent("skip", fileFailureMessage(source, xmlDestDir + name,
                                                        reasonOfCopyFailure(files, xmlDestDir,
                                                                            folderError, error)));
                }
            }
        }
    }
}

}  // namespace chromaset
