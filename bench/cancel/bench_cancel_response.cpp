// SPDX-License-Identifier: MIT
// How soon a Cancel click on the progress window is answered while one large file is being
// copied: the real Qt front end (offscreen platform), the real file system and hives, the
// copy by lists. A thread stands in for the window system: once the copy of the file is
// under way it queues a click on the Cancel button into the window thread's events and
// notes the time; the time reported is from then until the confirmation is up. The click is
// then confirmed (Yes), which ends the copy after that file.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_cancel_response [--benchmark_filter=...]
//
// The files are made in a new folder of the system's temporary folder (CHROMASET_BENCH_DIR
// overrides) and removed at the end. Counters: copy_ms is how long the file's copy took,
// for comparison with the answer time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "cancel_bench.h"
#include "core/install/copy_by_lists.h"
#include "core/startup/program_end.h"

namespace {

namespace fs = std::filesystem;
using chromaset::bench::Clock;

void CancelDuringLargeFile(benchmark::State& state) {
    using namespace chromaset;
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    bench::CancelSandbox sandbox("chromaset-cancel");
    bench::writeFile(sandbox.iccFolder("Big") / "a-large.icc", megabytes << 20);
    bench::writeFile(sandbox.iccFolder("Big") / "b-small.icc", 4096);
    sandbox.listIccFolders({"Big"});
    const fs::path target = sandbox.root() / "target";

    double copyMs = 0;
    for (auto _ : state) {
        fs::remove_all(target);
        fs::create_directories(target);
        // A front end that has not ended, and the run's state, for each round.
        QtFrontEnd frontEnd;
        const std::unique_ptr<test::RunState> copy = sandbox.newCopy(frontEnd, target);
        bench::CancelEvents events(copy->services, copy->language.texts, copy->record);
        frontEnd.setEvents(&events);

        Clock::time_point clickedAt;
        const Clock::time_point start = Clock::now();
        std::thread windowSystem([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            clickedAt = bench::queueCancelClick(frontEnd);
        });
        // The cancel ends the copy; how it ended is the benchmark's to time, not to check.
        static_cast<void>(iccCopyOnRegList(copy->copyRun()));
        const Clock::time_point end = Clock::now();
        windowSystem.join();
        // A click that came after the copy's end is answered by nobody.
        QCoreApplication::processEvents();
        if (events.answered == Clock::time_point{}) {
            state.SkipWithError("the copy ended before the click; use a larger file");
            break;
        }
        copyMs += std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(std::chrono::duration<double>(events.answered - clickedAt).count());
    }
    state.counters["copy_ms"] = copyMs / static_cast<double>(state.iterations());
}
BENCHMARK(CancelDuringLargeFile)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    chromaset::bench::prepareQt(true);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
