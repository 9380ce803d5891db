// SPDX-License-Identifier: MIT
// How the progress window answers from its first moment on a slow destination: the real Qt
// front end, the real file system and hives, the copy by lists of many folders into the
// folder given. bench_cancel_start.sh makes that folder a throttled device; run alone it is
// only as slow as the disk it names.
//
//   bench_cancel_start DESTINATION [ROUNDS] [FOLDERS] [FILES_PER_FOLDER] [KIB_PER_FILE]
//
// Each round copies into an empty DESTINATION/target and reports, in milliseconds:
//   open      from the start of the copy until the call that opens the progress window
//   paint     from the call that opens the progress window until it is painted
//   first     from that call until the first file is accounted for (the bar's first step);
//             the window must be painted before it
//   cancel    from a Cancel click until the confirmation is up; the click comes `delay` ms
//             after the window shows (rounds take 0, 50, 200, 600 and 1300 ms in turn)
//   cleanup   from Yes until the copy has ended and its staging folders are gone
//   total     the whole copy
// A thread stands in for the window system: it queues the click into the window thread's
// events and notes the time.
#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cancel_bench.h"
#include "core/install/copy_by_lists.h"
#include "core/startup/program_end.h"

namespace {

namespace fs = std::filesystem;
using chromaset::bench::Clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    if (from == Clock::time_point{} || to == Clock::time_point{}) return -1;
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The front end with the moments the bench reads.
class TimedFrontEnd : public chromaset::QtFrontEnd {
  public:
    Clock::time_point opened, painted, shown, firstStep;

    void showProgressWindow() override {
        if (opened == Clock::time_point{}) opened = Clock::now();
        const bool fresh = progressWindow() == nullptr;
        QtFrontEnd::showProgressWindow();
        if (fresh) {
            progressWindow()->installEventFilter(&watch_);
            // Mapped by the show: a click may come from now on.
            if (shown == Clock::time_point{}) shown = Clock::now();
        }
    }
    void setProgressValue(double value) override {
        if (value > 0 && firstStep == Clock::time_point{}) firstStep = Clock::now();
        QtFrontEnd::setProgressValue(value);
    }

  private:
    class Watch : public QObject {
      public:
        explicit Watch(TimedFrontEnd& front) : front_(front) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            const bool result = QObject::eventFilter(watched, event);
            // After the window's own paint handler: it is drawn.
            if (event->type() == QEvent::Paint && front_.painted == Clock::time_point{})
                front_.painted = Clock::now();
            return result;
        }

      private:
        TimedFrontEnd& front_;
    };
    Watch watch_{*this};
};

int number(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chromaset;
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_cancel_start DESTINATION [ROUNDS] [FOLDERS] [FILES] [KIB]\n");
        return 2;
    }
    bench::prepareQt(false);
    QApplication application(argc, argv);
    const fs::path destination = fs::absolute(argv[1]);
    const int rounds = number(argc, argv, 2, 5);
    const int folders = number(argc, argv, 3, 20);
    const int filesPerFolder = number(argc, argv, 4, 4);
    const int kib = number(argc, argv, 5, 1024);

    // The source and the hives lie on the system's temporary folder, not on the slow device.
    bench::CancelSandbox sandbox("chromaset-cancel-start");
    std::vector<std::string> names;
    for (int folder = 1; folder <= folders; ++folder) {
        names.push_back("Set" + std::to_string(folder));
        for (int file = 1; file <= filesPerFolder; ++file)
            bench::writeFile(
                sandbox.iccFolder(names.back()) / ("p" + std::to_string(file) + ".icc"),
                static_cast<std::size_t>(kib) << 10);
    }
    sandbox.listIccFolders(names);

    const int delays[] = {0, 50, 200, 600, 1300};
    std::printf("%5s %8s %8s %8s %8s %8s %8s %8s %s\n", "round", "delay", "open", "paint", "first",
                "cancel", "cleanup", "total", "painted first");
    std::vector<double> paints, cancels, cleanups;
    int paintedFirst = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path target = destination / "target";
        std::error_code ignored;
        fs::remove_all(target, ignored);
        fs::create_directories(target);
        const int delay = delays[round % std::size(delays)];
        TimedFrontEnd frontEnd;
        const std::unique_ptr<test::RunState> copy = sandbox.newCopy(frontEnd, target);
        bench::CancelEvents events(copy->services, copy->language.texts, copy->record);
        frontEnd.setEvents(&events);

        std::atomic<bool> done{false};
        Clock::time_point clickedAt;
        std::thread windowSystem([&] {
            // The click comes `delay` ms after the window shows.
            while (!done && frontEnd.shown == Clock::time_point{})
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (done) return;
            std::this_thread::sleep_until(frontEnd.shown + std::chrono::milliseconds(delay));
            clickedAt = bench::queueCancelClick(frontEnd);
        });
        const Clock::time_point start = Clock::now();
        // The cancel ends the copy; how it ended is the benchmark's to time, not to check.
        static_cast<void>(iccCopyOnRegList(copy->copyRun()));
        const Clock::time_point end = Clock::now();
        done = true;
        windowSystem.join();
        QCoreApplication::processEvents();
        const double paint = msBetween(frontEnd.opened, frontEnd.painted);
        const double first = msBetween(frontEnd.opened, frontEnd.firstStep);
        const double cancel = msBetween(clickedAt, events.answered);
        const double cleanup = msBetween(events.answered, end);
        // A cancel that came before the first paint and the first file leaves neither.
        const bool cancelledFirst =
            frontEnd.painted == Clock::time_point{} && frontEnd.firstStep == Clock::time_point{};
        const bool before =
            cancelledFirst ||
            (frontEnd.painted != Clock::time_point{} &&
             (frontEnd.firstStep == Clock::time_point{} || frontEnd.painted <= frontEnd.firstStep));
        paintedFirst += before ? 1 : 0;
        std::printf("%5d %8d %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %s\n", round + 1, delay,
                    msBetween(start, frontEnd.opened), paint, first, cancel, cleanup,
                    msBetween(start, end),
                    cancelledFirst ? "-"
                    : before       ? "yes"
                                   : "no");
        std::fflush(stdout);
        if (paint >= 0) paints.push_back(paint);
        if (cancel >= 0) cancels.push_back(cancel);
        if (cleanup >= 0) cleanups.push_back(cleanup);
    }
    std::printf(
        "median paint %.1f ms, cancel %.1f ms (worst %.1f), cleanup %.1f ms; painted "
        "before the first file in %d of %d rounds\n",
        median(paints), median(cancels),
        cancels.empty() ? -1.0 : *std::max_element(cancels.begin(), cancels.end()),
        median(cleanups), paintedFirst, rounds);
    std::error_code ignored;
    fs::remove_all(destination / "target", ignored);
    return 0;
}
