// SPDX-License-Identifier: MIT
#include "catalog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "random.h"

namespace chromaset::sample {
namespace {

// Draws a complete description of the sample data from a seed: models, their paper sets, folder
// names and a byte budget for each set. makeCatalog picks unique model names, gives each model
// inks and papers from the tables below, then divides the requested size over all sets. Sets and
// models refer to each other by index into the catalog's vectors, so the order of those vectors
// must not change afterwards. The random calls share one generator, so adding, removing or moving
// one changes what later calls yield for the same seed.
const std::array<Media, 20> kMedia = {{
    {"Gloss Photo", "photo", false, 95.5, 3.0, 1.00},
    {"Premium Luster", "photo", false, 95.0, 3.5, 0.97},
    {"Semigloss Photo", "photo", false, 94.5, 4.0, 0.95},
    {"Pearl Photo", "photo", false, 94.0, 4.5, 0.93},
    {"Metallic Gloss", "photo", false, 90.0, 5.0, 0.90},
    {"Satin Baryta", "fineart", false, 94.0, 4.0, 0.92},
    {"Matte Fine Art", "fineart", true, 93.0, 14.0, 0.72},
    {"Velvet Rag", "fineart", true, 92.5, 15.0, 0.70},
    {"Hot Press Cotton", "fineart", true, 94.5, 13.0, 0.74},
    {"Cold Press Cotton", "fineart", true, 93.5, 15.5, 0.68},
    {"Watercolour Radiant", "fineart", true, 95.0, 16.0, 0.66},
    {"Canvas Matte", "fineart", true, 91.0, 17.0, 0.65},
    {"Canvas Satin", "fineart", false, 91.5, 9.0, 0.80},
    {"Enhanced Matte", "proofing", true, 94.0, 16.0, 0.70},
    {"Double Weight Matte", "proofing", true, 93.0, 17.0, 0.68},
    {"Proofing Semimatte", "proofing", false, 95.0, 6.0, 0.88},
    {"Proofing Commercial", "proofing", false, 96.0, 8.0, 0.82},
    {"Plain Paper", "proofing", true, 92.0, 25.0, 0.55},
    {"Backlit Film", "photo", false, 97.0, 2.5, 0.98},
    {"Polypropylene Banner", "proofing", false, 93.0, 10.0, 0.78},
}};

const std::array<const char*, 10> kSeries = {"Lumen",   "Vireo",   "Kestrel", "Orrin",  "Tessaro",
                                             "Calvara", "Mirelle", "Quillon", "Junova", "Sarrow"};
// The empty suffix stands twice, so a plain name is twice as likely as any one of the others.
const std::array<const char*, 5> kSuffixes = {"", "", " Pro", " II", " XL"};

// Models take a prefix of this list, so order matters: with at least six inks "Black" is in every
// RGB model. The CMYK list keeps it within its first four for the same reason.
const std::array<const char*, 8> kRgbInks = {"Cyan",       "Magenta",       "Yellow", "Black",
                                             "Light Cyan", "Light Magenta", "Gray",   "Light Gray"};
const std::array<const char*, 7> kCmykInks = {"Cyan",   "Magenta", "Yellow", "Black",
                                              "Orange", "Green",   "Violet"};

std::string compact(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

std::string modelName(Random& random) {
    // The bounds are inclusive and must follow the sizes of kSeries and kSuffixes.
    std::string name = kSeries[static_cast<std::size_t>(random.between(0, 9))];
    name += ' ';
    name += std::to_string(100 * random.between(10, 99));
    name += kSuffixes[static_cast<std::size_t>(random.between(0, 4))];
    return name;
}

}  // namespace

// 100 MB gives 25 models. 10 MB gives 3, as lround takes 2.5 away from zero, and 4 MB is raised to
// the minimum of 2.
int defaultModelCount(int sizeMb) {
    return std::clamp(static_cast<int>(std::lround(sizeMb / 4.0)), 2, 1000);
}

Catalog makeCatalog(const Options& options) {
    Random random(options.seed);
    Catalog catalog;
    catalog.packageId = options.packageId;
    catalog.namedLists = options.namedLists;
    catalog.ppdFolder = "Studio Printers";
    catalog.extraPpds = {"Generic Raster.ppd"};
    catalog.xmlFiles = {"photo.xml", "fineart.xml", "proofing.xml", "media-catalog.xml"};
    catalog.listedXml = {"photo.xml", "fineart.xml"};

    const int modelCount = options.models > 0 ? options.models : defaultModelCount(options.sizeMb);
    // Models in name order, the order in which their model files are read.
    std::set<std::string> names;
    // Duplicates are drawn again. Ten series, 90 numbers and four distinct suffixes allow 3600
    // names, so the loop can end only for a count up to that.
    while (names.size() < static_cast<std::size_t>(modelCount)) {
        names.insert(modelName(random));
    }
    std::vector<double> weights;
    for (const auto& name : names) {
        Model model;
        model.name = name;
        // "Lumen 1200 Pro" becomes "Lumen1200Pro.ppd".
        model.ppdFile = compact(model.name) + ".ppd";
        model.space = random.unit() < 0.7 ? DeviceSpace::Rgb : DeviceSpace::Cmyk;
        const int inkCount =
            model.space == DeviceSpace::Rgb ? random.between(6, 8) : random.between(4, 7);
        for (int k = 0; k < inkCount; ++k) {
            model.inks.push_back(model.space == DeviceSpace::Rgb
                                     ? kRgbInks[static_cast<std::size_t>(k)]
                                     : kCmykInks[static_cast<std::size_t>(k)]);
        }

        // Two to five different papers per model.
        std::array<std::size_t, kMedia.size()> order{};
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Shuffling the indexes and taking the first few guarantees that no paper repeats within a
        // model.
        random.shuffle(std::span<std::size_t>(order));
        const int setCount = random.between(2, 5);
        for (int s = 0; s < setCount; ++s) {
            ProfileSet set;
            // The index this model will have; it is appended only after its sets are done.
            set.model = catalog.models.size();
            set.media = kMedia[order[static_cast<std::size_t>(s)]];
            // The ICC folder keeps the spaces, as in "Lumen 1200 Gloss Photo", while the density
            // folder is "Lumen1200_GlossPhoto".
            set.iccFolder = model.name + ' ' + set.media.name;
            set.densityFolder = compact(model.name) + '_' + compact(set.media.name);
            set.spare = set.media.matteBlack ? "MK" : "PK";
            set.seed = random.next();
            // Filled in at the end, because a share depends on the sum of all weights.
            set.byteBudget = 0;
            // Taken before the push_back below, so it is the index the set is about to get.
            model.sets.push_back(catalog.sets.size());
            catalog.sets.push_back(set);
            // `weights` runs parallel to catalog.sets, one entry per set in the same order.
            weights.push_back(random.real(0.6, 1.4));
        }
        catalog.models.push_back(model);
    }

    // Split the size over the sets by their weights; the last set takes what rounding left.
    const auto total = static_cast<std::uint64_t>(options.sizeMb) * 1000000ULL;
    double weightSum = 0;
    for (double w : weights) {
        weightSum += w;
    }
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < catalog.sets.size(); ++i) {
        const bool last = i + 1 == catalog.sets.size();
        // Shares are cut down to whole bytes. With 10 MB and three equal weights the first two
        // sets get 3333333 and the last 3333334, so the sum is exactly the total.
        const auto share =
            last ? total - given
                 : static_cast<std::uint64_t>(static_cast<double>(total) * weights[i] / weightSum);
        catalog.sets[i].byteBudget = share;
        given += share;
    }
    return catalog;
}

std::vector<std::string> namedIccFolders(const Catalog& catalog) {
    std::vector<std::string> folders;
    // The first two models are the first two by name. The min covers a catalog with fewer.
    for (std::size_t m = 0; m < std::min<std::size_t>(2, catalog.models.size()); ++m) {
        for (std::size_t s : catalog.models[m].sets) folders.push_back(catalog.sets[s].iccFolder);
    }
    return folders;
}

// Walks the sets in the same order as namedIccFolders, so equal positions in both lists belong to
// the same set.
std::vector<std::string> namedDensityFolders(const Catalog& catalog) {
    std::vector<std::string> folders;
    for (std::size_t m = 0; m < std::min<std::size_t>(2, catalog.models.size()); ++m) {
        for (std::size_t s : catalog.models[m].sets) {
            folders.push_back(catalog.sets[s].densityFolder);
        }
    }
    return folders;
}

}  // namespace chromaset::sample
