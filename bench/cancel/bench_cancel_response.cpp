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
#include <stdlib.h>

#include <QApplication>
#include <QMetaObject>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/install/copy_by_lists.h"
#include "core/install/progress.h"
#include "core/session.h"
#include "core/startup/program_end.h"
#include "core/startup/registry_layout.h"
#include "core/ui/ui_events.h"
#include "core/util/registry/registry_util.h"
#include "platform/components/dl_component_loader.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_machine.h"
#include "platform/registry/sqlite_hive.h"
#include "platform/text/icu_text_decoder.h"
#include "ui/qt_front_end.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The progress window's buttons, as the installer wires them, with the moment the
// confirmation came up.
class CancelEvents : public chromaset::UiEvents {
  public:
    explicit CancelEvents(chromaset::Session& session) : session_(session) {}
    chromaset::StepEnd mainCancelClicked() override { return chromaset::StepEnd::Continue; }
    chromaset::StepEnd nextClicked() override { return chromaset::StepEnd::Continue; }
    chromaset::StepEnd progressCancelClicked() override {
        chromaset::progressCancel(session_.ui, session_.language.texts);
        answered = Clock::now();
        return chromaset::confirmYes(session_);
    }
    chromaset::StepEnd confirmYesClicked() override { return chromaset::confirmYes(session_); }
    chromaset::StepEnd confirmNoClicked() override {
        chromaset::confirmNo(session_.ui);
        return chromaset::StepEnd::Continue;
    }
    Clock::time_point answered;

  private:
    chromaset::Session& session_;
};

fs::path makeSandbox() {
    const char* dir = std::getenv("CHROMASET_BENCH_DIR");
    std::string pattern =
        ((dir && *dir) ? fs::path(dir) : fs::temp_directory_path()) / "chromaset-cancel-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void writeFile(const fs::path& path, std::size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, 'p');
    for (std::size_t done = 0; done < bytes; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
}

void CancelDuringLargeFile(benchmark::State& state) {
    using namespace chromaset;
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const fs::path root = makeSandbox();
    const fs::path source = root / "source" / "ICCProfile";
    writeFile(source / "Big" / "a-large.icc", megabytes << 20);
    writeFile(source / "Big" / "b-small.icc", 4096);
    std::unique_ptr<RegistryHive> user = openSqliteHive((root / "hkcu.sqlite").string());
    std::unique_ptr<RegistryHive> machine = openSqliteHive((root / "hklm.sqlite").string());
    PosixFileSystem files;
    IcuTextDecoder decoder;
    DlComponentLoader components("");
    const std::string iccList = layout::listKey("PKG", layout::kIccListName);
    writeRegValue(iccList, *user, layout::kListCountValue, "1");
    writeRegValue(iccList, *user, "1", "Big");
    writeRegValue(layout::listKey("PKG", layout::kTrcListName), *user, layout::kListCountValue,
                  "0");

    double copyMs = 0;
    for (auto _ : state) {
        fs::remove_all(root / "target");
        fs::create_directories(root / "target");
        // A front end that has not ended, and the run's state, for each round.
        QtFrontEnd frontEnd;
        const PosixMachine host;
        Session session(Registry{*user, *machine}, frontEnd, files, decoder, components, host);
        session.source.iccDir = source.string() + "/";
        session.source.densityDir = (root / "source" / "density").string() + "/";
        session.source.ppdDir = (root / "source" / "ppd").string() + "/";
        session.package.id = "PKG";
        session.destination.root = (root / "target").string() + "/";
        CancelEvents events(session);
        frontEnd.setEvents(&events);

        Clock::time_point clickedAt;
        const Clock::time_point start = Clock::now();
        std::thread windowSystem([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            clickedAt = Clock::now();
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    if (ProgressWindow* window = frontEnd.progressWindow())
                        window->cancelButton()->click();
                },
                Qt::QueuedConnection);
        });
        // The cancel ends the copy; how it ended is the benchmark's to time, not to check.
        static_cast<void>(iccCopyOnRegList(session));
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
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
BENCHMARK(CancelDuringLargeFile)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The offscreen platform notes each raise() it cannot do; that is no news here.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int main(int argc, char** argv) {
    qInstallMessageHandler(quietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
