// SPDX-License-Identifier: MIT
// Cost of the RegistryUtil helpers on a SQLite hive in a temporary folder: one write and one
// read as the program makes them (key opened, one thing done, key closed), and rewriting a
// registry list of 32,767 entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"

namespace {

constexpr std::string_view kKey = "Software\\Corvane\\Install\\PKG-1\\ICC";

class TempHive {
  public:
    TempHive() {
        std::string pattern = std::filesystem::temp_directory_path() / "chromaset-bench-XXXXXX";
        if (char* made = mkdtemp(pattern.data())) folder_ = made;
        hive = chromaset::openSqliteHive(folder_ + "/hkcu.sqlite");
    }
    ~TempHive() {
        hive.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::unique_ptr<chromaset::RegistryHive> hive;

  private:
    std::string folder_;
};

void reportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

void BM_WriteRegValue(benchmark::State& state) {
    TempHive temp;
    int i = 0;
    for (auto _ : state) {
        chromaset::writeRegValue(kKey, *temp.hive, std::to_string(i % 1000 + 1), "Folder name");
        ++i;
    }
    temp.hive->flush();
    reportPeakMemory(state);
}
BENCHMARK(BM_WriteRegValue)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ReadRegValue(benchmark::State& state) {
    TempHive temp;
    for (int i = 1; i <= 1000; ++i)
        chromaset::writeRegValue(kKey, *temp.hive, std::to_string(i), "Folder name");
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            chromaset::readRegValue(kKey, *temp.hive, std::to_string(i % 1000 + 1)));
        ++i;
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ReadRegValue)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// A list as the program records it: entries "1" to "32767", then "NUM"; rewritten over the
// previous list each time.
void BM_RewriteList32767(benchmark::State& state) {
    TempHive temp;
    for (auto _ : state) {
        for (int i = 1; i <= 32767; ++i)
            chromaset::writeRegValue(kKey, *temp.hive, std::to_string(i),
                                     "ICC folder " + std::to_string(i));
        chromaset::writeRegValue(kKey, *temp.hive, "NUM", "32767");
    }
    temp.hive->flush();
    reportPeakMemory(state);
}
BENCHMARK(BM_RewriteList32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
