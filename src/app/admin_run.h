// SPDX-License-Identifier: MIT
// What the program does for an administrator around one run: the options that may stand
// before the folder (--dry-run, --report FILE), the activity log (CHROMASET_LOG, else the
// default log) with the run's first line, the JSON report, and a dry run's account on
// standard output.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/install/run_summary.h"

namespace chromaset {

struct AdminOptions {
    bool dryRun = false;
    std::optional<std::string> reportFile;
    // The argument text after the options: the folder, or empty for interactive mode.
    std::string folderText;
    // Why the options cannot be taken (a --report without its file); empty when they can.
    std::string error;
};

// Reads --dry-run and --report FILE, in any order, from the first arguments; the rest,
// joined by blanks, is the folder text.
AdminOptions parseAdminOptions(int argc, char** argv);

class AdminRun {
  public:
    // Opens the log and begins the run's first line; with --report, writes a report that
    // says "2" at once, so that a run killed on the way leaves no success behind.
    AdminRun(AdminOptions options, std::string wholeArguments);

    const AdminOptions& options() const { return options_; }
    // Where the run puts its summary.
    RunSummaryData& summary() { return summary_; }
    // A run that could not start: why.
    void failed(const std::string& message);
    // At the end: the dry run's account, the report and the log's first line if it is still
    // due. Returns `exitStatus`.
    int finish(int exitStatus);

  private:
    void writeReport(const RunReport& report);
    RunReport report(int exitStatus, bool ended) const;

    AdminOptions options_;
    std::string wholeArguments_;
    std::chrono::system_clock::time_point started_;
    RunSummaryData summary_;
    bool finished_ = false;
    bool reportWarned_ = false;
};

}  // namespace chromaset
