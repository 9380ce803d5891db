// SPDX-License-Identifier: MIT
// chromaset-sample-data: writes an installation source and a target application folder of
// sample data, the same bytes for the same seed.
#include <cstdio>
#include <exception>
#include <string>

#include "catalog.h"
#include "file_writer.h"
#include "options.h"
#include "registry_script.h"
#include "source_tree.h"
#include "target_tree.h"

namespace {

using namespace chromaset::sample;

// Command-line entry: parses the options, builds one catalog from them, writes the source and
// target trees and, if asked, a registry script, then prints what is on disk. The same catalog
// goes to each writer, which keeps their output consistent with one another. Failures while
// generating arrive as exceptions and are reported in one place.
std::string grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one before index 1 and index 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

void printCount(const char* what, const fs::path& root) {
    // Counts what is on disk, not what was written, so files left from an earlier run are
    // included.
    const TreeCount count = countTree(root);
    std::printf("%s %s: %s folders, %s files, %s bytes\n", what, root.string().c_str(),
                grouped(count.folders).c_str(), grouped(count.files).c_str(),
                grouped(count.bytes).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const ParseResult parsed = parseOptions(argc, argv);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (std::holds_alternative<VersionRequest>(parsed)) {
        std::printf("chromaset-sample-data %s\n", CHROMASET_VERSION);
        return 0;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "chromaset-sample-data: %s (see --help)\n", error->message.c_str());
        // Exit codes: 2 for a wrong command line, 1 for a failure while generating, 0 for success,
        // help and version.
        return 2;
    }
    // The three other outcomes have returned by now, so Options is what is left; a new alternative
    // in ParseResult would need its own branch above.
    const Options& options = std::get<Options>(parsed);
    try {
        // Made before any folder, so a catalog that cannot be built leaves the disk untouched.
        const Catalog catalog = makeCatalog(options);
        makeFolders(options.sourceDir);
        makeFolders(options.targetDir);
        writeSourceTree(catalog, options.sourceDir);
        writeTargetTree(catalog, options.targetDir);
        if (!options.registryScript.empty()) {
            writeRegistryScript(catalog, options.sourceDir, options.targetDir,
                                options.registryScript);
        }
        std::printf("%zu printer models, %zu profile sets, seed %llu, package %s\n",
                    catalog.models.size(), catalog.sets.size(),
                    static_cast<unsigned long long>(options.seed), catalog.packageId.c_str());
        printCount("source", options.sourceDir);
        printCount("target", options.targetDir);
        if (!options.registryScript.empty()) {
            std::printf("registry script %s\n", options.registryScript.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chromaset-sample-data: %s\n", e.what());
        return 1;
    }
    return 0;
}
