// SPDX-License-Identifier: MIT
#include "source_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "code_page.h"
#include "density_curve.h"
#include "file_writer.h"
#include "icc_profile.h"
#include "parallel.h"
#include "ppd_text.h"
#include "random.h"
#include "startup_texts.h"
#include "xml_description.h"

namespace chromaset::sample {
namespace {

// A profile folder's files are its print modes; the first file is the standard mode.
struct PrintMode {
    // Added to the folder name to form the file name; empty for the standard mode.
    const char* name;
    double shadowShift;
};
// The order counts: a folder with n files uses the first n modes, so the entry with the empty name
// has to stay first.
const std::array<PrintMode, 12> kModes = {{
    {"", 0.0},
    {"Fine", 0.010},
    {"Superfine", 0.020},
    {"1440 dpi", 0.015},
    {"2880 dpi", 0.025},
    {"5760 dpi", 0.035},
    {"High Speed", 0.005},
    {"Unidirectional", 0.030},
    {"Bidirectional", 0.012},
    {"Max Quality", 0.045},
    {"Fast Draft", 0.000},
    {"Photo 1440 dpi", 0.020},
}};
// Divides a set's ICC budget to give the number of files.
constexpr std::uint64_t kTypicalProfileBytes = 150000;
// Limits the average file size; larger budgets get more files instead.
constexpr std::uint64_t kLargestProfileBytes = 256ULL << 20;

// Past the last mode the names start again with a number, which keeps them distinct. For a folder
// "Gloss", index 0 gives "Gloss.icc", 1 "Gloss Fine.icc", 12 "Gloss 2.icc" and 13 "Gloss Fine
// 2.icc".
std::string modeFileName(const std::string& folder, std::size_t index) {
    const PrintMode& mode = kModes[index % kModes.size()];
    std::string name = folder;
    if (*mode.name != '\0') {
        name += ' ';
        name += mode.name;
    }
    if (index >= kModes.size()) {
        name += ' ';
        name += std::to_string(index / kModes.size() + 1);
    }
    name += ".icc";
    return name;
}

// Entries the installer must pass over: a hidden file and a subfolder with a file.
void addNonPlainEntries(const fs::path& folder) {
    writeFile(folder / ".thumbs", std::string_view("thumbnail cache\r\n"));
    makeFolders(folder / "extras");
    writeFile(
        folder / "extras" / "readme.txt",
        std::string_view("Further material for this paper; not part of the profile set.\r\n"));
}

// Runs on several threads at once, one set per call, so it may only read the catalog and must
// write only to the set's own folders. Its generator is seeded from the set, which keeps the
// output independent of thread timing. The order of draws is part of the result: one per ink, then
// one weight per file, then one seed per file.
void writeProfileSet(const Catalog& catalog, const ProfileSet& set, const fs::path& source) {
    const Model& model = catalog.models[set.model];
    Random random(set.seed);

    const fs::path densityDir = source / "density" / set.densityFolder;
    makeFolders(densityDir);
    std::uint64_t densityBytes = 0;
    for (const auto& ink : model.inks) {
        const std::string text =
            densityCurveText(model.name, set.media.name, ink, set.media.matteBlack, random.next());
        writeFile(densityDir / densityFileName(ink, set.media.matteBlack), text);
        densityBytes += text.size();
    }

    const fs::path iccDir = source / "ICCProfile" / set.iccFolder;
    makeFolders(iccDir);
    // The density files count towards the set's budget and are written first, so their size is
    // known here. If they use it up, the ICC share is 0 rather than a wrapped unsigned number.
    const std::uint64_t iccBudget =
        set.byteBudget > densityBytes ? set.byteBudget - densityBytes : 0;
    // Rounded to the nearest count and held between 2 and 12: a budget of 1,000,000 gives 7 files,
    // 100,000 gives 2 and 5,000,000 gives 12.
    std::uint64_t fileCount = std::clamp<std::uint64_t>(
        static_cast<std::uint64_t>(
            std::llround(static_cast<double>(iccBudget) / kTypicalProfileBytes)),
        2, kModes.size());
    // Rounds up, and takes effect once twelve files of the largest size are too few: 4 GiB needs
    // 16 files.
    fileCount = std::max(fileCount, (iccBudget + kLargestProfileBytes - 1) / kLargestProfileBytes);
    std::vector<double> weights(fileCount);
    double weightSum = 0;
    for (auto& w : weights) {
        // Uneven weights make the files of a folder differ in size; dividing by their sum below
        // turns them into shares of the budget.
        w = random.real(0.8, 1.2);
        weightSum += w;
    }
    std::uint64_t given = 0;
    std::uint64_t baseBytes = 0;  // the same for every file of the folder, within a few bytes
    for (std::size_t f = 0; f < fileCount; ++f) {
        PrinterProfileRequest request;
        request.modelName = model.name;
        request.space = model.space;
        request.media = set.media;
        request.shadowShift = kModes[f % kModes.size()].shadowShift;
        // The last file takes what is left, so the targets add up to the budget despite rounding
        // down. With 600,000 bytes and weights 0.9, 1.1, 1.0 and 1.0, the targets are 135,000,
        // 165,000, 150,000 and the remaining 150,000.
        request.targetBytes = f + 1 == fileCount
                                  ? iccBudget - std::min(given, iccBudget)
                                  : static_cast<std::uint64_t>(static_cast<double>(iccBudget) *
                                                               weights[f] / weightSum);
        given += request.targetBytes;
        request.seed = random.next();
        const std::string fileName = modeFileName(set.iccFolder, f);
        // Drops the four characters of ".icc".
        request.description = fileName.substr(0, fileName.size() - 4);
        request.baseBytes = baseBytes;
        const PrinterProfile profile = printerProfile(request);
        // Carried into the next request, so the files of a folder have to be made one after the
        // other; the first request passes 0.
        baseBytes = profile.baseBytes;
        writeFile(iccDir / fileName, profile.bytes);
    }
}

void writeStartupFiles(const fs::path& source) {
    const fs::path icc = source / "Install" / "ICC";
    const fs::path data = icc / "ICCData";
    // One call for the deeper folder serves both, since the files below also go into its parent.
    makeFolders(data);
    writeFile(icc / "Hueport.exe",
              std::string_view("MZ Chromaset sample installation source marker\r\n"));
    writeFile(icc / "japanese.txt", crlfLines({"Noto Sans CJK JP", "9"}));
    for (const auto& language : languages()) {
        const std::vector<std::string> lines(language.startupLines.begin(),
                                             language.startupLines.end());
        writeFile(data / (language.name + " ICC Startup.txt"),
                  encodeCodePage(crlfLines(lines), language.codePage));
    }
}

// Measures the folders on disk, so it has to run after the profile sets are written. The lines
// have the form folder=bytes and follow the catalog's order, not the order in which the threads
// finished.
void writeSizeLists(const Catalog& catalog, const fs::path& source) {
    std::vector<std::string> icc;
    std::vector<std::string> trc;
    for (const auto& set : catalog.sets) {
        icc.push_back(set.iccFolder + "=" +
                      std::to_string(plainFilesSize(source / "ICCProfile" / set.iccFolder)));
        trc.push_back(set.densityFolder + "=" +
                      std::to_string(plainFilesSize(source / "density" / set.densityFolder)));
    }
    const fs::path data = source / "Install" / "ICC" / "ICCData";
    writeFile(data / "iccsize.txt", crlfLines(icc));
    writeFile(data / "trcsize.txt", crlfLines(trc));
}

// These folders lie beside those of the profile sets but are not in catalog.sets, so
// writeSizeLists does not list them.
void writeColourSpaces(const fs::path& source) {
    for (const char* space : {"RGB", "CMYK", "Gray"}) {
        const fs::path folder = source / "ICCProfile" / space;
        makeFolders(folder);
        for (const auto& profile : colourSpaceProfiles(space)) {
            writeFile(folder / profile.fileName, profile.bytes);
        }
    }
    writeFile(source / "ICCProfile" / "RGB" / ".thumbs", std::string_view("thumbnail cache\r\n"));
}

// One PPD folder tree per language (below "Install", which the installer also finds as
// "install" since it resolves path levels without regard to case).
void writePpdFolders(const Catalog& catalog, const fs::path& source) {
    for (const auto& language : languages()) {
        const fs::path folder =
            source / "Install" / "PPDFolder" / language.name / catalog.ppdFolder;
        makeFolders(folder);
        for (const auto& model : catalog.models) {
            std::vector<std::string> media;
            // model.sets holds indexes into catalog.sets. The paper of the model's first set comes
            // first and so becomes the default medium in ppdText.
            for (std::size_t s : model.sets) {
                media.push_back(catalog.sets[s].media.name);
            }
            writeFile(folder / model.ppdFile, ppdText(model.name, model.space, media, language));
        }
        for (const auto& extra : catalog.extraPpds) {
            // The name is expected to end in a four-character extension; what comes before it
            // serves as the model name.
            writeFile(folder / extra, ppdText(extra.substr(0, extra.size() - 4), DeviceSpace::Rgb,
                                              {"Plain Paper"}, language));
        }
    }
}

// Writes each name in xmlFiles, whether or not the registry script lists it through listedXml.
void writeXmlDescriptions(const Catalog& catalog, const fs::path& source) {
    const fs::path folder = source / "XML Descriptions";
    makeFolders(folder);
    for (const auto& name : catalog.xmlFiles) {
        writeFile(folder / name, xmlDescription(catalog, name));
    }
}

}  // namespace

// The order of the steps matters. writeStartupFiles makes the ICCData folder that writeSizeLists
// later writes into without creating it. forEachParallel returns after its threads have ended, so
// the set folders are complete when extra entries are added and sizes are measured. If a set
// fails, its exception leaves here and the later steps do not run.
void writeSourceTree(const Catalog& catalog, const fs::path& source) {
    writeStartupFiles(source);
    writeColourSpaces(source);
    forEachParallel(catalog.sets.size(),
                    [&](std::size_t i) { writeProfileSet(catalog, catalog.sets[i], source); });
    // A couple of profile folders and one density folder also hold entries that are not plain
    // files, which the size lists and the installer leave out.
    for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        // A small catalog may have fewer than three sets.
        if (i < catalog.sets.size()) {
            addNonPlainEntries(source / "ICCProfile" / catalog.sets[i].iccFolder);
        }
    }
    if (catalog.sets.size() > 1) {
        addNonPlainEntries(source / "density" / catalog.sets[1].densityFolder);
    }
    writeSizeLists(catalog, source);
    writePpdFolders(catalog, source);
    writeXmlDescriptions(catalog, source);
}

}  // namespace chromaset::sample
