// SPDX-License-Identifier: MIT
// The configuration library as the program calls it for the longest list it can register
// (32,767 entries): the first load of the file, and one entry's round of load, item and
// release, which the program makes once per entry.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "quorvel.h"

namespace {

struct Library {
    Library() {
        handle = dlopen(QUORVEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        load = reinterpret_cast<decltype(load)>(dlsym(handle, "loadDllData"));
        item = reinterpret_cast<decltype(item)>(dlsym(handle, "getListItem"));
        release = reinterpret_cast<decltype(release)>(dlsym(handle, "releaseDllData"));
    }
    void* handle = nullptr;
    int16_t (*load)(const char*) = nullptr;
    int16_t (*item)(const char*, int32_t, char*, int32_t*) = nullptr;
    void (*release)() = nullptr;
};

constexpr int kEntries = 32767;

// A configuration file of kEntries list entries, written once; `settled` sets its times back
// so that the library may keep what it read.
std::string configurationFile(bool settled, const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench-quorvel-" + std::to_string(getpid()) + "-" + name))
                                 .string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "INSTALL_PACKAGEID=BENCH\r\n";
    for (int i = 0; i < kEntries; ++i) {
        out << "INSTALL_ICC_FOLDERNAME=Calvara 3100 II Semigloss Photo " << i << "\r\n";
    }
    out.close();
    if (settled) {
        std::filesystem::last_write_time(
            path, std::filesystem::last_write_time(path) - std::chrono::minutes(1));
    }
    return path;
}

Library& library() {
    static Library loaded;
    return loaded;
}

void BM_FirstLoad(benchmark::State& state) {
    // Two files taken in turn: the library keeps one file's entries, so every load reads and
    // parses its file.
    const std::string files[] = {configurationFile(false, "a"), configurationFile(false, "b")};
    int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(library().load(files[turn].c_str()));
        library().release();
        turn = 1 - turn;
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(files[0])));
    for (const std::string& file : files) std::filesystem::remove(file);
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

void BM_EntryRound(benchmark::State& state) {
    const std::string file = configurationFile(true, "settled");
    char buffer[QUORVEL_VALUE_BUFFER_SIZE];
    int32_t status = 0;
    int32_t index = 0;
    for (auto _ : state) {
        library().load(file.c_str());
        benchmark::DoNotOptimize(library().item("INSTALL_ICC_FOLDERNAME", index, buffer, &status));
        library().release();
        index = (index + 1) % kEntries;
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_EntryRound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
