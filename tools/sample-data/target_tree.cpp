// SPDX-License-Identifier: MIT
#include "target_tree.h"

#include <string>
#include <vector>

#include "file_writer.h"

namespace chromaset::sample {

void writeTargetTree(const Catalog& catalog, const fs::path& target) {
    // Program/Pigmenta.dll: KEY=VALUE lines. Both folder lists "ALL", so an interactive run
    // shows the model tree; or, with named lists, the folders of the first two models, so an
    // interactive run installs them at once.
    std::vector<std::string> config = {
        "# Configuration of the printing application",
        "INSTALL_PACKAGEID=" + catalog.packageId,
    };
    if (catalog.namedLists) {
        for (const auto& folder : namedIccFolders(catalog)) {
            config.push_back("INSTALL_ICC_FOLDERNAME=" + folder);
        }
        for (const auto& folder : namedDensityFolders(catalog)) {
            config.push_back("INSTALL_TRC_FOLDERNAME=" + folder);
        }
    } else {
        config.push_back("INSTALL_ICC_FOLDERNAME=ALL");
        config.push_back("INSTALL_TRC_FOLDERNAME=ALL");
    }
    for (const auto& xml : catalog.listedXml) {
        config.push_back("INSTALL_XML_FILENAME=" + xml);
    }
    makeFolders(target / "Program");
    writeFile(target / "Program" / "Pigmenta.dll", crlfLines(config));

    // OutputDrivers/<model>.qel: "model<TAB>NAME", then one line per profile set.
    makeFolders(target / "OutputDrivers");
    for (const auto& model : catalog.models) {
        std::string text = "model\t" + model.name + "\n";
        for (std::size_t s : model.sets) {
            const ProfileSet& set = catalog.sets[s];
            text += "set\t" + set.media.name + "\t" + set.iccFolder + "\t" + set.densityFolder +
                    "\t" + set.spare + "\t" + model.ppdFile + "\n";
        }
        writeFile(target / "OutputDrivers" / (model.name + ".qel"), text);
    }
}

}  // namespace chromaset::sample
