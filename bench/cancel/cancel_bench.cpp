// SPDX-License-Identifier: MIT
#include "cancel_bench.h"

#include <stdlib.h>

#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/install/progress.h"
#include "core/startup/registry_layout.h"
#include "core/util/registry/registry_util.h"
#include "platform/registry/sqlite_hive.h"

namespace chromaset::bench {
namespace {

namespace fs = std::filesystem;

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void prepareQt(bool alwaysOffscreen) {
    qInstallMessageHandler(quietMessages);
    // A platform already named in the environment is kept, even with `alwaysOffscreen`; an empty
    // variable counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (alwaysOffscreen || qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void writeFile(const fs::path& path, std::size_t bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // The block holds at most 1 MiB, so a large file never lies in memory whole: 2.5 MiB goes out
    // as 1, 1 and 0.5 MiB. For 0 bytes the block is empty, but the loop below then makes no pass.
    const std::string block(std::min<std::size_t>(bytes, 1 << 20), 'p');
    for (std::size_t done = 0; done < bytes; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
}

CancelSandbox::CancelSandbox(const std::string& name) {
    const char* dir = std::getenv("CHROMASET_BENCH_DIR");
    std::string pattern =
        (((dir && *dir) ? fs::path(dir) : fs::temp_directory_path()) / (name + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the name of the folder
    // made.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    root_ = pattern;
    user_ = openSqliteHive((root_ / "hkcu.sqlite").string());
    machine_ = openSqliteHive((root_ / "hklm.sqlite").string());
}

CancelSandbox::~CancelSandbox() {
    // The hives go before their folder: left to the members' own destruction, they would outlive
    // the files removed below.
    user_.reset();
    machine_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path CancelSandbox::iccFolder(const std::string& name) const {
    return root_ / "source" / "ICCProfile" / name;
}

void CancelSandbox::listIccFolders(const std::vector<std::string>& names) {
    // Entries are numbered from 1 beside their count: {"Big"} gives "1" = "Big" and a count of
    // "1".
    const std::string iccList = layout::listKey("PKG", layout::kIccListName);
    writeRegValue(iccList, *user_, layout::kListCountValue, std::to_string(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        writeRegValue(iccList, *user_, std::to_string(i + 1), names[i]);
    writeRegValue(layout::listKey("PKG", layout::kTrcListName), *user_, layout::kListCountValue,
                  "0");
}

std::unique_ptr<test::RunState> CancelSandbox::newCopy(QtFrontEnd& frontEnd,
                                                       const fs::path& target) {
    auto copy = std::make_unique<test::RunState>(
        Services{Registry{*user_, *machine_}, frontEnd, files_, decoder_, components_, host_});
    copy->source.iccDir = (root_ / "source" / "ICCProfile").string() + "/";
    copy->source.densityDir = (root_ / "source" / "density").string() + "/";
    copy->source.ppdDir = (root_ / "source" / "ppd").string() + "/";
    copy->package.id = "PKG";
    copy->destination.root = target.string() + "/";
    return copy;
}

StepEnd CancelEvents::progressCancelClicked() {
    progressCancel(services_.ui, texts_);
    // Taken between the two calls, so that the answer time leaves out the work of Yes, which
    // bench_cancel_start counts as cleanup.
    answered = Clock::now();
    return confirmYes(services_, record_);
}

StepEnd CancelEvents::confirmYesClicked() {
    return confirmYes(services_, record_);
}

StepEnd CancelEvents::confirmNoClicked() {
    confirmNo(services_.ui);
    return StepEnd::Continue;
}

Clock::time_point queueCancelClick(QtFrontEnd& frontEnd) {
    // Read before the click is queued, so that its wait in the event queue counts as part of the
    // answer time.
    const Clock::time_point at = Clock::now();
    // Runs in the application's thread once that handles events, and looks the window up only
    // then. With no window the click is dropped and `answered` stays unset, which both benchmarks
    // check. `frontEnd` is held by reference, so callers join the clicking thread and process
    // events before it goes.
    QMetaObject::invokeMethod(
        qApp,
        [&frontEnd] {
            if (ProgressWindow* window = frontEnd.progressWindow()) window->cancelButton()->click();
        },
        Qt::QueuedConnection);
    return at;
}

}  // namespace chromaset::bench
