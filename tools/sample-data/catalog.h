// SPDX-License-Identifier: MIT
// What the sample data holds: printer models, their profile sets and the names of every
// folder and file, drawn from a seed, before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace chromaset::sample {

enum class DeviceSpace { Rgb, Cmyk };

// A kind of paper and how it prints.
struct Media {
    std::string name;      // shown as the set's name, e.g. "Gloss Photo"
    std::string category;  // which XML description lists it: "photo", "fineart", "proofing"
    bool matteBlack;       // matte black ink instead of photo black
    double whiteL;         // L* of the bare paper
    double blackL;         // L* of the darkest black
    double chroma;         // how much of the colour gamut the paper holds, 0..1
};

struct ProfileSet {
    std::size_t model;  // index into Catalog::models
    Media media;
    std::string iccFolder;
    std::string densityFolder;
    std::string spare;         // the black ink in use: "PK" or "MK"
    std::uint64_t byteBudget;  // ICC and density folders together
    std::uint64_t seed;        // for this set's own numbers
};

struct Model {
    std::string name;
    std::string ppdFile;
    DeviceSpace space;
    std::vector<std::string> inks;  // ink channels, the black one as "Black"
    std::vector<std::size_t> sets;  // indexes into Catalog::sets
};

struct Catalog {
    std::vector<Model> models;
    std::vector<ProfileSet> sets;
    std::string ppdFolder;               // the PPD folder's name below each language
    std::vector<std::string> extraPpds;  // PPD files no set refers to
    std::vector<std::string> xmlFiles;   // every XML description file
    std::vector<std::string> listedXml;  // those the configuration and registry lists name
    std::string packageId;
    bool namedLists = false;  // the target's configuration names its folders, not "ALL"
};

// The ICC and density folders of the first two models: what the registry script's lists and
// a configuration with named lists name.
std::vector<std::string> namedIccFolders(const Catalog& catalog);
std::vector<std::string> namedDensityFolders(const Catalog& catalog);

// Model count when the command line gives none: about one model per 4 MB.
int defaultModelCount(int sizeMb);
Catalog makeCatalog(const Options& options);

}  // namespace chromaset::sample
