// SPDX-License-Identifier: MIT
#include "registry_script.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_writer.h"

namespace chromaset::sample {
namespace {

// A text as one single-quoted shell word.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote
            // is added and the word is opened again: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// $REG stands in double quotes so that the shell expands it, while key, name and data are
// single-quoted so that backslashes and dollar signs reach the command unchanged.
std::string add(const std::string& key, const std::string& name, const std::string& data) {
    return "\"$REG\" add " + quoted(key) + " /v " + quoted(name) + " /t REG_SZ /d " + quoted(data) +
           " /f\n";
}

// Writes the count as NUM and the entries under names counted from 1: two entries give NUM, 1 and
// 2. An empty list still writes NUM as 0.
std::string list(const std::string& key, const std::vector<std::string>& entries) {
    std::string out = add(key, "NUM", std::to_string(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += add(key, std::to_string(i + 1), entries[i]);
    }
    return out;
}

// Adds a slash only where the last one is missing; an empty path becomes "/".
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

}  // namespace

void writeRegistryScript(const Catalog& catalog, const fs::path& source, const fs::path& target,
                         const fs::path& file) {
    const std::string install = "HKCU\\Software\\Corvane\\Install";
    const std::string package = install + "\\" + catalog.packageId;
    const std::string packageInstall = package + "\\Install";

    const std::vector<std::string> icc = namedIccFolders(catalog);
    const std::vector<std::string> trc = namedDensityFolders(catalog);

    std::string script = "#!/bin/sh\n";
    script += "# Registry settings for an installer-mode run on the sample data; then run\n";
    script += "#   chromaset " + quoted(withSlash(fs::absolute(target).string())) + "\n";
    // A failing add stops the script from here on. The delete below ends in "|| true" so that a
    // missing key does not.
    script += "set -e\n";
    script += "REG=\"${CHROMASET_REG:-chromaset-reg}\"\n";
    script += "# Start from a clean package key; it is missing on the first run.\n";
    // Deleting comes before the adds: otherwise a list shorter than the last run's would keep that
    // run's higher-numbered entries.
    script += "\"$REG\" delete " + quoted(package) + " /f >/dev/null 2>&1 || true\n";
    script += add(install, "isInstLaunchICC", "2");
    // Made absolute while the script is being generated, so that it can be run from another
    // directory.
    script += add(install, "iccinstallerPath", withSlash(fs::absolute(source).string()));
    script += add(install, "PackageID", catalog.packageId);
    script += add(install, "SelectedLanguage", "English");
    script += add(packageInstall, "INSTALL_PPD_FOLDER", catalog.ppdFolder);
    script += list(packageInstall + "\\INSTALL_ICC_FOLDERNAME", icc);
    script += list(packageInstall + "\\INSTALL_TRC_FOLDERNAME", trc);
    script += list(packageInstall + "\\INSTALL_XML_FILENAME", catalog.listedXml);
    // The file has to exist before its mode can be set to executable.
    writeFile(file, script);
    ::chmod(file.c_str(), 0755);
}

}  // namespace chromaset::sample
