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

void copyRgbCmykGray(const CopyRun& run) {
    // Each folder is filled in staging and renamed into place when complete, so no
    // half-filled folder carries its name. A folder whose file cannot be copied is left out
    // whole (the next run tries again); failures are not reported.
    removeDeadRunLeftovers(run.services, run.given, run.destination, run.record);
    StagedFolderCopy copier(run.services.fileSystem, run.services.machine);
    for (const char* name : kColourSpaces) {
        const std::string source = run.source.iccDir + name;
        const std::string destination = run.destination.iccDir() + name;
        if (folderExists(run.services.fileSystem, source) == 0) continue;
        if (folderExists(run.services.fileSystem, destination) == 1) {
            logSkipped(run.services.fileSystem.resolvePath(destination), "installed already");
            continue;
        }
        if (run.services.fileSystem.entryExists(destination)) {
            logEvent("skip", destination +
                                 " is not installed: something that is not a folder carries "
                                 "its name");
            continue;
        }
        if (run.given.dryRun) {
            planNewFolder(run, source, run.services.fileSystem.resolvePath(destination));
            continue;
        }
        if (StagingResult result = copier.beginFolder(destination)) {
            logEvent("skip", destination + ": " + result.error.message());
            continue;
        }
        const std::string from =
            ensureTrailingSeparator(run.services.fileSystem.resolvePath(source));
        StagingResult failed;
        for (const std::string& file : run.services.fileSystem.listFiles(from)) {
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

void copyXML(const CopyRun& run) {
    RegistryHive& hive = run.services.registry.currentUser;
    const std::string listKey = layout::listKey(run.package.id, layout::kXmlListName);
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
    removeDeadRunLeftovers(run.services, run.given, run.destination, run.record);
    const std::string xmlDestDir = run.destination.xmlDir();
    FileSystem& files = run.services.fileSystem;
    // Failures are passed over; the log says which file and why (a folder that could not be
    // made, rather than the missing folder each copy then meets).
    if (holdsAll && run.given.dryRun) {
        if (folderExists(files, run.source.xmlDir) != 0) {
            planFolderFiles(run, run.source.xmlDir, files.resolvePath(xmlDestDir));
        }
    } else if (holdsAll) {
        if (folderExists(files, run.source.xmlDir) != 0) {
            // The copy makes the folder first, and a folder it cannot make is the reason each
            // file gives.
            std::vector<FileCopyFailure> failures;
            run.record.filesCopied +=
                copyFolderFiles(files, run.source.xmlDir, xmlDestDir, failures);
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
            if (folderExists(files, xmlDestDir) != 1 && !run.given.dryRun) {
                folderError = createFolders(files, xmlDestDir);
            }
            if (namesNothing(name)) {
                logEvent("skip", "XML list entry \"" + name + "\" leads outside its folder");
                continue;
            }
            if (fileExists(files, xmlDestDir + name) == 1) {
                logSkipped(files.resolvePath(xmlDestDir + name), "installed already");
            } else if (run.given.dryRun) {
                if (fileExists(files, run.source.xmlDir + name) == 1) {
                    planFileCopy(run, run.source.xmlDir + name,
                                 files.resolvePath(xmlDestDir + name));
                }
            } else {
                const std::string source = run.source.xmlDir + name;
                bool copied = false;
                const std::error_code error = copyFileIntoFolder(files, source, xmlDestDir, copied);
                if (copied) ++run.record.filesCopied;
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
