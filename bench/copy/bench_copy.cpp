// SPDX-License-Identifier: MIT
// Times two of our copies over a generated tree of profile folders against `cp -r` of the
// same tree, alternating them over several rounds, and prints the median ratios (ours / cp):
// the copy primitive (copyFileData per file into new folders) and copyFolderFiles (which
// also replaces each file through a temporary file and a rename, and resolves letter case).
//
//   bench_copy [--folders N] [--files N] [--megabytes N] [--rounds N] [--dir PATH]
//
// The tree is made in a new folder under --dir (default: the system's temporary folder) and
// removed at the end. Each copy goes to a fresh destination; the file system is flushed
// after each copy outside the timing, so that one copy's write-back does not slow the next.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/util/files/disk_util.h"
#include "platform/files/posix_file_system.h"

namespace {
chromaset::PosixFileSystem disk;
}  // namespace

namespace {

struct Options {
    int folders = 300;
    int filesPerFolder = 6;
    int megabytes = 300;
    int rounds = 7;
    std::string dir = std::filesystem::temp_directory_path().string();
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--folders")
            options.folders = std::max(1, std::atoi(value));
        else if (name == "--files")
            options.filesPerFolder = std::max(1, std::atoi(value));
        else if (name == "--megabytes")
            options.megabytes = std::max(1, std::atoi(value));
        else if (name == "--rounds")
            options.rounds = std::max(1, std::atoi(value));
        else if (name == "--dir")
            options.dir = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    return options;
}

// Folders of files with random sizes that add up to about the requested total.
uint64_t generateTree(const std::string& root, const Options& options) {
    std::mt19937_64 random(42);
    const uint64_t files = static_cast<uint64_t>(options.folders) * options.filesPerFolder;
    const uint64_t average = uint64_t(options.megabytes) * 1024 * 1024 / files;
    std::uniform_int_distribution<uint64_t> size(average / 8, average * 2 - average / 8);
    std::vector<char> block(4 * 1024 * 1024);
    for (auto& c : block) c = static_cast<char>(random());
    uint64_t total = 0;
    for (int f = 0; f < options.folders; ++f) {
        const std::string folder = root + "/Model " + std::to_string(f);
        std::filesystem::create_directories(folder);
        for (int n = 0; n < options.filesPerFolder; ++n) {
            std::ofstream out(folder + "/profile" + std::to_string(n) + ".icc", std::ios::binary);
            uint64_t left = size(random);
            total += left;
            const size_t offset = static_cast<size_t>(random() % (block.size() / 2));
            while (left > 0) {
                const size_t chunk =
                    static_cast<size_t>(std::min<uint64_t>(left, block.size() / 2));
                out.write(block.data() + offset, static_cast<std::streamsize>(chunk));
                left -= chunk;
            }
        }
    }
    return total;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double copyOurs(const std::string& source, const std::string& destination) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& folder : disk.listFolders(source)) {
        chromaset::copyFolderFiles(disk, source + "/" + folder, destination + "/" + folder);
    }
    return secondsSince(start);
}

double copyPrimitive(const std::string& source, const std::string& destination) {
    const auto start = std::chrono::steady_clock::now();
    std::filesystem::create_directory(destination);
    for (const std::string& folder : disk.listFolders(source)) {
        const std::string from = source + "/" + folder + "/";
        const std::string to = destination + "/" + folder + "/";
        std::filesystem::create_directory(to);
        for (const std::string& file : disk.listFiles(from)) {
            if (chromaset::copyFileData(disk, from + file, to + file)) {
                std::fprintf(stderr, "copyFileData failed for %s\n", (from + file).c_str());
                std::exit(1);
            }
        }
    }
    return secondsSince(start);
}

double copyWithCp(const std::string& source, const std::string& destination) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("cp", "cp", "-r", source.c_str(), destination.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp -r failed\n");
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::string work = options.dir + "/chromaset-bench-XXXXXX";
    if (!::mkdtemp(work.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string source = work + "/source";
    const uint64_t bytes = generateTree(source, options);
    disk.syncFileSystemOf(work);
    std::printf("tree: %d folders x %d files, %.1f MB in %s\n", options.folders,
                options.filesPerFolder, double(bytes) / (1024 * 1024), work.c_str());

    std::vector<double> ratios, primitiveRatios;
    // Round 0 warms both copies up (file system allocation, the program's first page faults)
    // and is not counted.
    for (int round = 0; round <= options.rounds; ++round) {
        double ours = 0;
        double primitive = 0;
        double cp = 0;
        // Rotate which copy goes first, so that none always meets a warmer cache.
        for (int turn = 0; turn < 3; ++turn) {
            const int kind = (turn + round) % 3;
            const std::string destination = work + "/copy" + std::to_string(kind);
            if (kind == 0)
                ours = copyOurs(source, destination);
            else if (kind == 1)
                primitive = copyPrimitive(source, destination);
            else
                cp = copyWithCp(source, destination);
            disk.syncFileSystemOf(work);
            disk.removeTree(destination);
            disk.syncFileSystemOf(work);
        }
        if (round == 0) continue;
        ratios.push_back(ours / cp);
        primitiveRatios.push_back(primitive / cp);
        std::printf(
            "round %d: copyFileData %.3f s, copyFolderFiles %.3f s, cp -r %.3f s, ratios %.3f "
            "%.3f\n",
            round, primitive, ours, cp, primitive / cp, ours / cp);
    }
    std::printf("median ratio (copyFileData / cp -r): %.3f over %d rounds\n",
                median(primitiveRatios), options.rounds);
    std::printf("median ratio (copyFolderFiles / cp -r): %.3f over %d rounds\n", median(ratios),
                options.rounds);
    disk.removeTree(work);
    return 0;
}
