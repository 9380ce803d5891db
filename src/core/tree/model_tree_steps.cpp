// SPDX-License-Identifier: MIT
#include "core/tree/model_tree_steps.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/startup/end_with_failure.h"
#include "core/tree/model_tree.h"
#include "core/tree/selection_size.h"
#include "core/util/files/disk_util.h"
#include "core/util/text/event_log.h"
#include "core/util/text/source_text.h"
#include "core/util/text/source_text_file.h"
#include "core/util/text/text_lines.h"

namespace chromaset {
namespace {

constexpr char kSep = kPathSeparator;

using CountFunction = int32_t (*)(const char*, const char*);
using FillFunction = int32_t (*)(const char*, char*, int32_t);
using CleanUpFunction = int32_t (*)();

constexpr char kCountFunction[] = "GetQelInfoCount";
constexpr char kFillFunction[] = "GetQelInfo";
constexpr char kCleanUpFunction[] = "CleanUp";

ModelTree& modelOf(const TreeRun& run) {
    if (!run.modelTree) {
        FileSystem& files = run.services.fileSystem;
        // Set names are compared by the file system's fold, as the folders they name are.
        run.modelTree = std::make_unique<ModelTree>(
            [&files](std::string_view name) { return files.foldedName(name); });
    }
    return *run.modelTree;
}

// The folders directly in the destination's ICC and density folders, listed once when the
// initial rule is applied: asking the file system for each set's folder on its own would
// list a folder for every name not spelt as on the disk, and a tree may hold 32,767 sets.
// The listing tells for each folder whether it can be entered, which is what folderExists
// asks of the file system under the folder's spelling on the disk, so the answer is the file
// system's own; names with more than one level are asked for as they are.
class FolderSnapshot {
  public:
    FolderSnapshot(const FileSystem& files, std::string folder)
        : files_(files), folder_(std::move(folder)) {
        // folderExists counts a path that is not absolute as missing.
        absolute_ = isAbsolutePath(folder_);
        for (FolderEntry& entry : files_.listFoldersToEnter(folder_)) {
            spellings_.try_emplace(files_.foldedName(entry.name), entry.name);  // first wins
            exact_.emplace(std::move(entry.name), entry.enterable);
        }
    }
    bool holds(const std::string& path) const {
        if (path.size() <= folder_.size()) return folderExists(files_, path) == 1;
        const std::string_view name = std::string_view(path).substr(folder_.size());
        if (name.find(kSep) != std::string_view::npos) return folderExists(files_, path) == 1;
        if (spellings_.empty()) return false;
        if (const auto exact = exact_.find(name); exact != exact_.end()) {
            return absolute_ && exact->second;
        }
        const auto found = spellings_.find(files_.foldedName(name));
        return found != spellings_.end() && absolute_ && exact_.find(found->second)->second;
    }
    const std::string& folder() const { return folder_; }

  private:
    const FileSystem& files_;
    std::string folder_;
    bool absolute_ = false;
    // Looked up by string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, std::string> spellings_;  // folded name -> spelling
    // The names as listed -> whether the folder can be entered.
    std::unordered_map<std::string, bool, NameHash, std::equal_to<>> exact_;
};

InstalledSets installedSetsOf(const TreeRun& run) {
    InstalledSets installed;
    installed.iccDestDir = run.destination.iccDir();
    installed.densityDestDir = run.destination.densityDir();
    const FileSystem& files = run.services.fileSystem;
    auto icc = std::make_shared<FolderSnapshot>(files, installed.iccDestDir);
    auto density = std::make_shared<FolderSnapshot>(files, installed.densityDestDir);
    installed.folderExists = [&files, icc, density](const std::string& path) {
        for (const FolderSnapshot* snapshot : {icc.get(), density.get()}) {
            if (path.starts_with(snapshot->folder())) return snapshot->holds(path);
        }
        return folderExists(files, path) == 1;
    };
    return installed;
}

// Each function of the library is looked for on its own, so that one that is missing fails
// its own call alone: no count, no records, or no clean-up.
template <typename Function>
Function libraryFunction(const TreeRun& run, const std::string& path, const char* name,
                         std::vector<std::unique_ptr<ComponentLibrary>>& keep) {
    std::unique_ptr<ComponentLibrary> library = run.services.components.load(path, {name});
    if (!library) return nullptr;
    auto function = reinterpret_cast<Function>(library->function(name));
    keep.push_back(std::move(library));
    return function;
}

}  // namespace

StepEnd loadSizeTables(const TreeRun& run) {
    ModelTree& model = modelOf(run);
    const std::string folder = run.source.root + "Install" + kSep + "ICC" + kSep + "ICCData" + kSep;
    const std::pair<const char*, SizeTable*> files[] = {{"iccsize.txt", &model.iccSizeTable},
                                                        {"trcsize.txt", &model.trcSizeTable}};
    for (const auto& [name, table] : files) {
        const std::string path = folder + name;
        if (fileExists(run.services.fileSystem, path) == 0) continue;
        // Outside input: what is read of the file and of each line is bounded.
        SourceTextFile file =
            readSourceTextFile(run.services.fileSystem, path, run.language.name,
                               run.services.textDecoder, kSizeListBounds.fileBytes);
        if (!file.text) continue;
        TextLineReader lines(std::move(*file.text), kSizeListBounds.lineBytes);
        addSizeLines(*table, lines);
        if (file.cut || lines.cutLines()) {
            const std::string message = sourceTextLimitMessage(path, file.cut, lines.cutLines(),
                                                               kSizeListBounds, "passed over");
            logEvent("warning", message);
            if (const StepEnd end =
                    run.services.ui.showMessage(message, std::string(kApplicationTitle));
                !goesOn(end)) {
                return end;
            }
        }
    }
    return StepEnd::Continue;
}

StepEnd buildModelTree(const TreeRun& run) {
    UserInterface& ui = run.services.ui;
    ModelTree& model = modelOf(run);
    ui.beginBusyCursor();
    if (!ui.loadCheckStateImages()) {
        if (const StepEnd end = ui.showMessage("Error reading checkbox state bitmaps", "Error!");
            !goesOn(end)) {
            return end;
        }
        logEvent("outcome", "check-state pictures unreadable");
        return StepEnd::RunEnded;
    }

    const std::string outputDriversPath = run.destination.root + "OutputDrivers";
    const std::string programPath = run.destination.root + "Program";
    for (const std::string& folder : {outputDriversPath, programPath}) {
        if (folderExists(run.services.fileSystem, folder + kSep) != 1) {
            return endWithFailure(run.services, run.record,
                                  run.language.texts.invalidFolderMessage);
        }
    }

    const std::string libraryPath =
        run.services.components.componentPath(kModelLibraryFile, kModelLibraryVariable);
    std::vector<std::unique_ptr<ComponentLibrary>> loaded;
    const auto count = libraryFunction<CountFunction>(run, libraryPath, kCountFunction, loaded);
    const auto fill = libraryFunction<FillFunction>(run, libraryPath, kFillFunction, loaded);
    const auto cleanUp =
        libraryFunction<CleanUpFunction>(run, libraryPath, kCleanUpFunction, loaded);

    int32_t records = count ? count(outputDriversPath.c_str(), programPath.c_str()) : 0;
    if (records > kMaxModelInfoCount) {
        logEvent("skip", "the model library reports " + std::to_string(records) +
                             " records; the first " + std::to_string(kMaxModelInfoCount) +
                             " are shown");
        records = kMaxModelInfoCount;
    }
    if (records < 1) return endWithFailure(run.services, run.record, "qel info list is empty");

    const std::unique_ptr<ComponentBuffer> buffer =
        run.services.components.zeroedBuffer(static_cast<size_t>(records) * kModelInfoRecordSize);
    if (fill) fill(outputDriversPath.c_str(), buffer->data(), records);
    addModelRecords(model, run.language.texts.rootNodeText, buffer->data(), records,
                    installedSetsOf(run));

    // The view takes the finished tree: one reset instead of a row insertion per node.
    ui.showModelTree(model.tree);
    ui.repaintMainWindow();
    ui.endBusyCursor();
    if (cleanUp) cleanUp();
    updateSelectionSize(run);
    return StepEnd::Continue;
}

void toggleModelTreeNode(const TreeRun& run, NodeId node) {
    ModelTree& model = modelOf(run);
    if (node < 0 || static_cast<size_t>(node) >= model.tree.nodeCount()) return;
    model.tree.toggleNodeCheck(node);
    run.services.ui.repaintMainWindow();
    updateSelectionSize(run);
}

void resetModelTree(const TreeRun& run) {
    resetToDefault(modelOf(run), installedSetsOf(run));
    updateSelectionSize(run);
}

void updateSelectionSize(const TreeRun& run) {
    ModelTree& model = modelOf(run);
    std::optional<uint64_t> freeBytes;
    uint64_t bytes = 0;
    if (!run.destination.root.empty() &&
        run.services.fileSystem.freeSpaceOf(run.destination.root, bytes)) {
        freeBytes = bytes;
    }
    const FixedNumberFormat english(",", ".");
    const NumberFormat& format = run.language.numberFormat ? *run.language.numberFormat : english;
    const SelectionSize size = selectionSize(
        run.language.texts.sizeLabelPrefix, selectedBytes(model), freeBytes, format,
        [&](std::string_view pattern) { return run.services.ui.translatedPattern(pattern); });
    run.services.ui.setMainText(MainText::SizeLabel, size.label);
    run.services.ui.setFreeSpace(size.freeSpace.value_or(""), size.doesNotFit);
}

}  // namespace chromaset
