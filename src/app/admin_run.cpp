// SPDX-License-Identifier: MIT
#include "app/admin_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/text/event_log.h"
#include "platform/log/log_file.h"

namespace chromaset {
namespace {

// Only the exact value "1" counts, the same test main makes to pick the console front end; "true",
// "0" or an unset variable all mean windowed.
bool unattended() {
    const char* value = std::getenv("CHROMASET_UNATTENDED");
    return value && std::strcmp(value, "1") == 0;
}

// CHROMASET_LOG names the log (an empty value: none); without it, the default log.
void openActivityLog() {
    const char* named = std::getenv("CHROMASET_LOG");
    std::string path;
    std::string reason;
    std::FILE* file = nullptr;
    if (named) {
        if (!*named) return;
        path = named;
        file = openLogFile(path, reason);
    } else {
        path = defaultLogPath();
        // No default path means no log, without a warning; the message below is for a log that was
        // chosen but could not be opened.
        if (path.empty()) return;
        file = openBoundedLogFile(path, kDefaultLogBound, reason);
    }
    if (file) {
        adoptEventLog(file);
        return;
    }
    std::fprintf(stderr,
                 "Chromaset: the log %s cannot be written (%s); the run goes on without it.\n",
                 path.c_str(), reason.c_str());
}

}  // namespace

// Options count only before the first other argument: "--dry-run /opt/app --report x" gives a dry
// run with the folder text "/opt/app --report x" and no report file.
AdminOptions parseAdminOptions(int argc, char** argv) {
    AdminOptions options;
    int index = 1;
    for (; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--dry-run") {
            options.dryRun = true;
        } else if (argument == "--report") {
            // An empty file name is refused like a missing one. The early return leaves folderText
            // empty, so callers must look at error first.
            if (index + 1 >= argc || argv[index + 1][0] == '\0') {
                options.error = "--report needs the name of the file to write";
                return options;
            }
            options.reportFile = argv[++index];
        } else {
            break;
        }
    }
    // An unquoted folder with a blank is put together again: "/opt/My" and "App" become "/opt/My
    // App".
    for (int first = index; index < argc; ++index) {
        if (index > first) options.folderText += ' ';
        options.folderText += argv[index];
    }
    return options;
}

AdminRun::AdminRun(AdminOptions options, std::string wholeArguments)
    : options_(std::move(options)),
      wholeArguments_(std::move(wholeArguments)),
      started_(std::chrono::system_clock::now()) {
    openActivityLog();
    std::string description = std::string("chromaset ") + CHROMASET_VERSION + ", " +
                              (options_.folderText.empty() ? "interactive" : "installer") +
                              " mode, " + (unattended() ? "unattended" : "windowed");
    if (options_.dryRun) description += ", dry run";
    description += "; command line \"" + wholeArguments_ + "\"";
    beginRunLog(description);
    if (options_.reportFile) writeReport(report(2, false));
}

// The first reason is kept; later ones are dropped.
void AdminRun::failed(const std::string& message) {
    if (summary_.message.empty()) summary_.message = message;
}

RunReport AdminRun::report(int exitStatus, bool ended) const {
    RunReport report;
    report.version = CHROMASET_VERSION;
    report.dryRun = options_.dryRun;
    report.mode = options_.folderText.empty() ? "interactive" : "installer";
    report.frontEnd = unattended() ? "unattended" : "windowed";
    report.commandLine = wholeArguments_;
    report.exitStatus = exitStatus;
    report.outcome = exitStatus == 0 ? "1" : "2";
    report.started = started_;
    report.ended = std::chrono::system_clock::now();
    report.summary = summary_;
    // Changes only the copy, so summary_ keeps its message. The test for an unended run comes
    // after this, so its message replaces any other.
    if (exitStatus == 0) report.summary.message.clear();
    if (!ended) report.summary.message = "the run has not ended";
    return report;
}

// Needs options_.reportFile to be set; both callers test it. The write stands first in the
// condition, so it is tried again at the end even after a warning at the start, but a second
// failure stays silent.
void AdminRun::writeReport(const RunReport& report) {
    std::string reason;
    if (writeWholeFile(*options_.reportFile, runReportJson(report), reason) || reportWarned_) {
        return;
    }
    reportWarned_ = true;
    std::fprintf(stderr, "Chromaset: the report %s cannot be written (%s).\n",
                 options_.reportFile->c_str(), reason.c_str());
    logEvent("warning", "the report " + *options_.reportFile + " cannot be written: " + reason);
}

// Only the first call has any effect; a later one just hands back its own status.
int AdminRun::finish(int exitStatus) {
    if (finished_) return exitStatus;
    finished_ = true;
    const RunReport ended = report(exitStatus, true);
    if (options_.dryRun) {
        std::fputs(dryRunText(ended).c_str(), stdout);
        // The window failure path in main ends with std::_Exit, which need not flush stdio
        // buffers, so the account is flushed here.
        std::fflush(stdout);
    }
    if (options_.reportFile) writeReport(ended);
    endRunLog();
    return exitStatus;
}

}  // namespace chromaset
