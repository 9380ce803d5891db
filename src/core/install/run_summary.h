// SPDX-License-Identifier: MIT
// What one run did, or in a dry run would do, gathered for the administrator: what was
// installed, replaced and left alone, the registry values written, the bytes, the free space,
// the warnings and the message a failure ended with. The copy steps record into it directly;
// what reaches the activity log from deeper down (a file copied, a folder put in place, a
// warning) is heard through the log's observer. The program prints it after a dry run and
// writes it as JSON for --report.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/util/text/event_log.h"

namespace chromaset {

struct SummaryEntry {
    std::string path;
    bool folder = false;  // a folder installed whole, else one file
    int64_t files = 0;
    uint64_t bytes = 0;
    std::string reason;  // why it was left alone (skipped entries)
};

struct RegistryChange {
    std::string key;  // with its root, "HKCU\..."
    std::string name;
    std::string data;
    bool deleted = false;
};

struct RunSummaryData {
    std::vector<SummaryEntry> installed;
    std::vector<SummaryEntry> replaced;
    std::vector<SummaryEntry> skipped;
    std::vector<RegistryChange> registry;  // a dry run's registry writes, held back
    std::vector<std::string> warnings;
    uint64_t bytesCopied = 0;
    uint64_t bytesNeeded = 0;  // as the destination will hold them, in whole blocks
    std::optional<uint64_t> freeBytes;
    // The message the run failed with, or how it ended when it showed none; the program
    // keeps it only for a run that did not succeed.
    std::string message;
    std::string source;
    std::string destination;
};

class RunSummary : public ActivityObserver {
  public:
    void installed(SummaryEntry entry);
    void replaced(SummaryEntry entry);
    void skip(const std::string& path, const std::string& reason);
    void registryChange(RegistryChange change);
    void warning(const std::string& text);
    void space(uint64_t needed, std::optional<uint64_t> free);
    // The message a failure ends the run with; the first one counts.
    void failed(const std::string& message);
    void folders(const std::string& source, const std::string& destination);
    RunSummaryData snapshot() const;

    // The log's observer.
    void fileCopied(const std::string& source, const std::string& destination,
                    const std::string& folder, FileCopyKind kind, uint64_t bytes) override;
    void folderInstalled(const std::string& path) override;
    void skipped(const std::string& path, const std::string& reason) override;
    void event(std::string_view kind, std::string_view text) override;

  private:
    mutable std::mutex mutex_;
    RunSummaryData data_;
    // Files copied into folders not yet in place, by final folder.
    std::map<std::string, SummaryEntry> filling_;
    // The first outcome line of the log: the message of a run that failed without one.
    std::string outcomeNote_;
};

// What the program knows of a run beyond its summary, for the report.
struct RunReport {
    std::string version;
    bool dryRun = false;
    std::string mode;      // "installer" or "interactive"
    std::string frontEnd;  // "unattended" or "windowed"
    std::string commandLine;
    std::string outcome;  // the result value the run left ("1", "2"), or would leave
    int exitStatus = 2;
    std::chrono::system_clock::time_point started;
    std::chrono::system_clock::time_point ended;
    RunSummaryData summary;
};

// The report as JSON (schema in doc/report-schema.md). Texts that are not UTF-8 carry
// U+FFFD for each byte that is not.
std::string runReportJson(const RunReport& report);

// A dry run's account, one line an item, ending with the bytes, the free space and whether
// the run would succeed.
std::string dryRunText(const RunReport& report);

}  // namespace chromaset
