// SPDX-License-Identifier: MIT
// The model tree at its largest: 32,767 sets under 1,024 models (32 sets each, the last
// with 31). Builds the tree from records in memory and from real .qel files through the
// model-information library, toggles the root, and works out the size label.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/run_values.h"
#include "core/services.h"
#include "core/tree/model_tree.h"
#include "core/tree/model_tree_steps.h"
#include "core/tree/selection_size.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/registry/sqlite_hive.h"
#include "platform/text/icu_text_decoder.h"

namespace {

using namespace chromaset;
namespace fs = std::filesystem;

// Set numbers run from 0 to 32,766; the name helpers and the loops below derive all their data
// from that number, so the in-memory records, the .qel files and the size tables agree on the
// names.
constexpr int kSets = kMaxModelInfoCount;
constexpr int kSetsPerModel = 32;

// Folds A to Z only and leaves other bytes as they are, so multi-byte UTF-8 text passes through
// unchanged: "Printer 7" gives "printer 7".
std::string foldAscii(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string modelName(int r) {
    return "Printer " + std::to_string(r / kSetsPerModel);
}
std::string setName(int r) {
    return "Paper " + std::to_string(r % kSetsPerModel);
}
// Every second set shares its ICC folder with its neighbour.
std::string iccName(int r) {
    // Sets 0 and 1 give ICC_0, sets 2 and 3 give ICC_1. That makes 16,384 names, the last of
    // which, ICC_16383, belongs to set 32,766 alone.
    return "ICC_" + std::to_string(r / 2);
}
std::string densityName(int r) {
    return "TRC_" + std::to_string(r);
}

// Lays the records out back to back, as addModelRecords is handed them. Record 33 reads "Printer
// 1", "Paper 1", "ICC_16", "TRC_33".
std::vector<char> records() {
    // The zero fill matters: the copies below bring no terminator, so the zeros left behind each
    // short name end it, and whatever follows the fourth field stays empty.
    std::vector<char> buffer(static_cast<size_t>(kSets) * kModelInfoRecordSize, '\0');
    for (int r = 0; r < kSets; ++r) {
        const std::string fields[] = {modelName(r), setName(r), iccName(r), densityName(r)};
        for (size_t f = 0; f < 4; ++f) {
            std::memcpy(buffer.data() + r * kModelInfoRecordSize + f * kModelInfoFieldSize,
                        fields[f].data(), fields[f].size());
        }
    }
    return buffer;
}

void fillTables(ModelTree& model) {
    for (int r = 0; r < kSets; ++r) {
        // A shared ICC name is added twice with different sizes, ICC_0 with 1000 and then 1001,
        // while each TRC name is added once.
        model.iccSizeTable.add(iccName(r), std::to_string(1000 + r));
        model.trcSizeTable.add(densityName(r), std::to_string(200 + r));
    }
}

InstalledSets noneInstalled() {
    InstalledSets installed;
    installed.iccDestDir = "/dest/ICCProFile/";
    installed.densityDestDir = "/dest/Density/";
    // Every tenth set's density folder is installed already.
    installed.folderExists = [](const std::string& path) {
        // The TRC_ test is needed because ICC folders can end in 0 too: a path ending in ICC_10
        // counts as missing, one ending in TRC_10 as installed.
        return path.ends_with("0") && path.find("TRC_") != std::string::npos;
    };
    return installed;
}

void reportPeakMemory(benchmark::State& state) {
    // ru_maxrss is the peak of the whole process and does not fall when memory is freed, so when
    // several benchmarks run in one process, a later one reports at least the peak of those before
    // it.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

// Construction from records already in memory: the tree, the list and the initial states.
void BM_AddModelRecords(benchmark::State& state) {
    const std::vector<char> buffer = records();
    const InstalledSets installed = noneInstalled();
    for (auto _ : state) {
        // Creating the model and filling its size tables stay outside the measured time.
        state.PauseTiming();
        auto model = std::make_unique<ModelTree>(foldAscii);
        fillTables(*model);
        state.ResumeTiming();
        addModelRecords(*model, "Printers", buffer.data(), kSets, installed);
        benchmark::DoNotOptimize(model->modelInfoCount());
        state.PauseTiming();
        // Destroyed here while the clock is stopped; left to the end of the scope, the teardown of
        // the whole tree would be timed as well.
        model.reset();
        state.ResumeTiming();
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_AddModelRecords)->Unit(benchmark::kMillisecond);

// The library's part too: 1,024 .qel files read by libqelinfo.so, then the tree.
class QelFolder {
  public:
    QelFolder() {
        std::string pattern = (fs::temp_directory_path() / "chromaset-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so the pattern must be a
        // writable string and is the real path afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        fs::create_directories(root_ / "OutputDrivers");
        // Stays empty, but must exist: GetQelInfoCount gives -1 when either folder is missing.
        fs::create_directories(root_ / "Program");
        for (int r = 0; r < kSets; r += kSetsPerModel) {
            // The library reads the files in byte order of their names, so "Printer 10.qel" comes
            // before "Printer 2.qel" and the records arrive in another order than records() gives.
            std::ofstream out(root_ / "OutputDrivers" / (modelName(r) + ".qel"));
            out << "model\t" << modelName(r) << "\n";
            // The bound cuts the last model short: it starts at set 32,736 and ends at 32,766,
            // which makes 31 sets.
            for (int s = r; s < std::min(kSets, r + kSetsPerModel); ++s) {
                // The two tabs in a row leave the spare field empty and keep printer.ppd in the
                // sixth field.
                out << "set\t" << setName(s) << "\t" << iccName(s) << "\t" << densityName(s)
                    << "\t\tprinter.ppd\n";
            }
        }
    }
    ~QelFolder() {
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // Ends in a slash because callers append file names directly.
    std::string root() const { return root_.string() + "/"; }
    std::string drivers() const { return (root_ / "OutputDrivers").string(); }
    std::string program() const { return (root_ / "Program").string(); }

  private:
    fs::path root_;
};

void BM_BuildFromQelFiles(benchmark::State& state) {
    const QelFolder folder;
    void* library = dlopen(QELINFO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state.SkipWithError(dlerror());
        return;
    }
    auto count =
        reinterpret_cast<int32_t (*)(const char*, const char*)>(dlsym(library, "GetQelInfoCount"));
    auto fill =
        reinterpret_cast<int32_t (*)(const char*, char*, int32_t)>(dlsym(library, "GetQelInfo"));
    auto cleanUp = reinterpret_cast<int32_t (*)()>(dlsym(library, "CleanUp"));
    const InstalledSets installed = noneInstalled();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<ModelTree>(foldAscii);
        fillTables(*model);
        state.ResumeTiming();
        // The count drops the library's kept records and reads the folder afresh; the fill below,
        // given the same path, takes those records without a second read. Each iteration thus
        // parses the files once.
        const int32_t n = std::min(count(folder.drivers().c_str(), folder.program().c_str()),
                                   int32_t{kMaxModelInfoCount});
        std::vector<char> buffer(static_cast<size_t>(n) * kModelInfoRecordSize, '\0');
        fill(folder.drivers().c_str(), buffer.data(), n);
        addModelRecords(*model, "Printers", buffer.data(), n, installed);
        // Frees the library's copy within the measured time; the tree is built from the buffer by
        // then.
        cleanUp();
        benchmark::DoNotOptimize(model->modelInfoCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    reportPeakMemory(state);
    dlclose(library);
}
BENCHMARK(BM_BuildFromQelFiles)->Unit(benchmark::kMillisecond);

// A front end without windows that answers every message.
class SilentUi : public UserInterface {
  public:
    StepEnd showMessage(const std::string&, const std::string&) override {
        // Continue lets the steps go on without a person to answer.
        return StepEnd::Continue;
    }
    void showProgressWindow() override {}
    void setProgressLabel(const std::string&) override {}
    void setProgressPercent(const std::string&) override {}
    void closeProgressWindow() override {}
    StepEnd processPendingEvents() override { return StepEnd::Continue; }
};

// The whole step as a run takes it: the library loaded through the component loader, the
// .qel files read, the nodes added with their initial states from the destination's folders
// on the disk, and the first size label.
void BM_BuildModelTree(benchmark::State& state) {
    const QelFolder folder;  // its root is the destination
    {
        // The enclosing block closes both streams, so the files are complete on disk before they
        // are moved and read.
        std::ofstream icc(folder.root() + "iccsize.txt", std::ios::binary);
        std::ofstream trc(folder.root() + "trcsize.txt", std::ios::binary);
        for (int r = 0; r < kSets; ++r) {
            // The sum is formed before it is written, as + binds tighter than <<: set 5 gives
            // ICC_2=1005 and TRC_5=205.
            icc << iccName(r) << "=" << 1000 + r << "\r\n";
            trc << densityName(r) << "=" << 200 + r << "\r\n";
        }
    }
    fs::create_directories(folder.root() + "Install/ICC/ICCData");
    fs::rename(folder.root() + "iccsize.txt", folder.root() + "Install/ICC/ICCData/iccsize.txt");
    fs::rename(folder.root() + "trcsize.txt", folder.root() + "Install/ICC/ICCData/trcsize.txt");
    // Creates TRC_0, TRC_10 and so on up to TRC_32760, the same 3,277 density folders that
    // noneInstalled() reports as present.
    for (int r = 0; r < kSets; r += 10) {
        fs::create_directories(folder.root() + "Density/" + densityName(r));
    }
    setenv("CHROMASET_MODEL_LIBRARY", QELINFO_LIBRARY, 1);
    // Both hives are declared after the folder and so are destroyed before it removes their files.
    std::unique_ptr<RegistryHive> user = openSqliteHive(folder.root() + "hkcu.sqlite");
    std::unique_ptr<RegistryHive> machine = openSqliteHive(folder.root() + "hklm.sqlite");
    SilentUi ui;
    PosixFileSystem files;
    IcuTextDecoder decoder;
    DlComponentLoader loader;
    const PosixMachine host;
    const Services services{Registry{*user, *machine}, ui, files, decoder, loader, host};
    SourceFolders source;
    source.root = folder.root();
    DestinationFolders destination;
    destination.root = folder.root();
    LanguageAndTexts language;
    language.texts.rootNodeText = "Printers";
    language.texts.sizeLabelPrefix = "Size: ";
    RunRecord record;
    std::unique_ptr<ModelTree> modelTree;
    const TreeRun run{services, source, destination, language, record, modelTree};
    for (auto _ : state) {
        state.PauseTiming();
        // Dropping the previous tree and loading the size tables are preparation, kept out of the
        // measured time.
        modelTree.reset();
        if (loadSizeTables(run) != StepEnd::Continue) state.SkipWithError("size tables");
        state.ResumeTiming();
        if (buildModelTree(run) != StepEnd::Continue) state.SkipWithError("tree not built");
        benchmark::DoNotOptimize(modelTree->modelInfoCount());
    }
    // Checked once on the last tree, since a time for a tree with fewer sets would not be
    // comparable.
    if (modelTree->modelInfoCount() != kSets) state.SkipWithError("not every set shown");
    reportPeakMemory(state);
    unsetenv("CHROMASET_MODEL_LIBRARY");
}
BENCHMARK(BM_BuildModelTree)->Unit(benchmark::kMillisecond);

// The finished tree that the two benchmarks below start from, built once per call and before their
// loops, so its cost is not measured.
struct BuiltTree {
    BuiltTree() : model(foldAscii) {
        fillTables(model);
        const std::vector<char> buffer = records();
        addModelRecords(model, "Printers", buffer.data(), kSets, noneInstalled());
    }
    ModelTree model;
};

void BM_ToggleRoot(benchmark::State& state) {
    BuiltTree built;
    const NodeId root = built.model.tree.nodeByKey("root");
    for (auto _ : state) {
        // The tree is not rebuilt between iterations, so each toggle starts from the state the
        // previous one left.
        built.model.tree.toggleNodeCheck(root);
        benchmark::DoNotOptimize(built.model.tree.state(root));
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ToggleRoot)->Unit(benchmark::kMillisecond);

void BM_UpdateSelectionSize(benchmark::State& state) {
    BuiltTree built;
    built.model.tree.toggleNodeCheck(built.model.tree.nodeByKey("root"));  // every set
    const FixedNumberFormat format(",", ".");
    for (auto _ : state) {
        // Both the byte count and the label text are worked out anew each time; the selection
        // stays as set above.
        const std::string label = sizeLabelText("Size: ", selectedBytes(built.model), format);
        benchmark::DoNotOptimize(label.data());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_UpdateSelectionSize)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
