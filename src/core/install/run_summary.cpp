// SPDX-License-Identifier: MIT
#include "core/install/run_summary.h"

#include <cstdio>
#include <ctime>

#include "core/install/copy_messages.h"
#include "core/tree/number_format.h"
#include "core/tree/selection_size.h"

namespace chromaset {

// Collects what a run did or would do, and renders it as a JSON report or as the dry run's text.
// Callers report steps as they happen; each method of RunSummary locks the shared data for itself
// and none calls another while holding the lock. Files going into a new folder are gathered apart
// and join the installed list when that folder is reported as installed. snapshot() takes a copy
// under the lock, and the two renderers work on the RunReport they are given, without touching the
// collector.
void RunSummary::installed(SummaryEntry entry) {
    std::lock_guard lock(mutex_);
    data_.installed.push_back(std::move(entry));
}

void RunSummary::replaced(SummaryEntry entry) {
    std::lock_guard lock(mutex_);
    data_.replaced.push_back(std::move(entry));
}

void RunSummary::skip(const std::string& path, const std::string& reason) {
    std::lock_guard lock(mutex_);
    data_.skipped.push_back({path, false, 0, 0, reason});
}

void RunSummary::registryChange(RegistryChange change) {
    std::lock_guard lock(mutex_);
    // A value written again (the result value: "2" at the start, "1" at the end) is listed
    // once, with what it would hold last.
    for (RegistryChange& earlier : data_.registry) {
        if (earlier.key == change.key && earlier.name == change.name) {
            // The whole record is replaced, its deletion flag included, and keeps the place of the
            // first write in the list.
            earlier = std::move(change);
            return;
        }
    }
    data_.registry.push_back(std::move(change));
}

void RunSummary::warning(const std::string& text) {
    std::lock_guard lock(mutex_);
    data_.warnings.push_back(text);
}

void RunSummary::space(uint64_t needed, std::optional<uint64_t> free) {
    std::lock_guard lock(mutex_);
    // Needs add up over calls, while the free space is the last one known: (100, 500) and then
    // (50, nullopt) leave 150 needed and 500 free.
    data_.bytesNeeded += needed;
    if (free) data_.freeBytes = free;
}

void RunSummary::failed(const std::string& message) {
    std::lock_guard lock(mutex_);
    // The first non-empty message stays, so a failure that follows from it cannot hide it.
    if (data_.message.empty()) data_.message = message;
}

void RunSummary::folders(const std::string& source, const std::string& destination) {
    std::lock_guard lock(mutex_);
    if (!source.empty()) data_.source = source;
    if (!destination.empty()) data_.destination = destination;
}

RunSummaryData RunSummary::snapshot() const {
    std::lock_guard lock(mutex_);
    RunSummaryData data = data_;
    // The note is put into the copy alone; `data_.message` stays empty, so a failure reported
    // later can still set it.
    if (data.message.empty()) data.message = outcomeNote_;
    return data;
}

void RunSummary::fileCopied(const std::string& /*source*/, const std::string& destination,
                            const std::string& folder, FileCopyKind kind, uint64_t bytes) {
    std::lock_guard lock(mutex_);
    // Counted at once, even for a folder that is not yet installed, so this total can exceed the
    // sum of the listed entries.
    data_.bytesCopied += bytes;
    switch (kind) {
        case FileCopyKind::intoNewFolder: {
            // The first file creates the entry and later ones add to it: files of 10, 20 and 30
            // bytes give one entry with 3 files and 60 bytes. Kept out of `data_`, a folder whose
            // copy does not finish is not reported as installed.
            SummaryEntry& entry = filling_[folder];
            entry.path = folder;
            entry.folder = true;
            entry.files += 1;
            entry.bytes += bytes;
            break;
        }
        case FileCopyKind::newFile:
            data_.installed.push_back({destination, false, 1, bytes, {}});
            break;
        case FileCopyKind::replacement:
            data_.replaced.push_back({destination, false, 1, bytes, {}});
            break;
    }
}

void RunSummary::folderInstalled(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto it = filling_.find(path);
    // No file was recorded for this folder, as when it is empty, so it is listed with zero counts.
    if (it == filling_.end()) {
        data_.installed.push_back({path, true, 0, 0, {}});
        return;
    }
    data_.installed.push_back(std::move(it->second));
    // Erased so that a later copy into the same path counts from zero.
    filling_.erase(it);
}

void RunSummary::skipped(const std::string& path, const std::string& reason) {
    std::lock_guard lock(mutex_);
    data_.skipped.push_back({path, false, 0, 0, reason});
}

void RunSummary::event(std::string_view kind, std::string_view text) {
    if (kind == "outcome") {
        // How a run ended that shows no message (a cancel), for a report of a failed run.
        std::lock_guard lock(mutex_);
        if (outcomeNote_.empty()) outcomeNote_ = std::string(text);
        return;
    }
    // What was passed over because it failed, and what the run warns of; the cleanup of dead
    // runs' leftovers and ordinary lines are no warnings.
    if (kind != "warning" && kind != "skip" && kind != "error" && kind != "selection") return;
    std::lock_guard lock(mutex_);
    data_.warnings.emplace_back(text);
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped; bytes that are not
// UTF-8 become U+FFFD.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    // DEL is escaped as well, though JSON would allow it as it is. The escape is
                    // six characters long and fits the buffer with its NUL.
                    if (byte < 0x20 || byte == 0x7F) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                        out += escaped;
                    } else {
                        out += static_cast<char>(byte);
                    }
            }
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here, or 0.
        size_t length = 0;
        uint32_t minimum = 0;
        // 0xC0 and 0xC1 could start only overlong forms, and 0xF5 and above only codes past
        // U+10FFFF, so neither range gets a length.
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            minimum = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            minimum = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            minimum = 0x10000;
        }
        // A sequence cut off by the end of the text is refused here, before the loop could read
        // past it.
        bool valid = length != 0 && i + length <= text.size();
        // Keeps the lead byte's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        uint32_t code = valid ? byte & (0xFF >> (length + 1)) : 0;
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        // The bytes E0 80 80 decode to 0, below 0x800, so they are overlong; ED A0 80 gives
        // 0xD800, a surrogate; F4 90 80 80 gives 0x110000, past the last code point.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            valid = false;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // These three bytes are U+FFFD in UTF-8. One bad byte is passed at a time, so in E2 41
            // the "A" survives, and a cut-off E2 82 gives two replacements.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

std::string utcTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // std::gmtime shares one buffer; the lock keeps its callers here apart.
    static std::mutex timeMutex;
    std::lock_guard lock(timeMutex);
    std::tm parts{};
    // Copied out while the lock is held; a time gmtime cannot convert gives null and leaves
    // `parts` zeroed.
    if (const std::tm* utc = std::gmtime(&seconds)) parts = *utc;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

void appendEntries(std::string& out, const std::vector<SummaryEntry>& entries, bool withReason) {
    out += '[';
    for (size_t i = 0; i < entries.size(); ++i) {
        const SummaryEntry& entry = entries[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"path\": ";
        appendJsonString(out, entry.path);
        // A skipped entry has no meaningful counts, so its reason takes their place.
        if (withReason) {
            out += ", \"reason\": ";
            appendJsonString(out, entry.reason);
        } else {
            out += entry.folder ? ", \"kind\": \"folder\"" : ", \"kind\": \"file\"";
            out += ", \"files\": " + std::to_string(entry.files);
            out += ", \"bytes\": " + std::to_string(entry.bytes);
        }
        out += '}';
    }
    out += entries.empty() ? "]" : "\n  ]";
}

}  // namespace

std::string runReportJson(const RunReport& report) {
    const RunSummaryData& data = report.summary;
    std::string out = "{\n  \"schema\": 1,\n  \"program\": \"chromaset\",\n  \"version\": ";
    appendJsonString(out, report.version);
    out += ",\n  \"dryRun\": ";
    out += report.dryRun ? "true" : "false";
    out += ",\n  \"outcome\": ";
    appendJsonString(out, report.outcome);
    out += ",\n  \"exitStatus\": " + std::to_string(report.exitStatus);
    out += ",\n  \"message\": ";
    // No message is written as null, which a reader can tell from an empty text; source and
    // destination follow the same rule.
    if (data.message.empty()) {
        out += "null";
    } else {
        appendJsonString(out, data.message);
    }
    out += ",\n  \"mode\": ";
    appendJsonString(out, report.mode);
    out += ",\n  \"frontEnd\": ";
    appendJsonString(out, report.frontEnd);
    out += ",\n  \"commandLine\": ";
    appendJsonString(out, report.commandLine);
    out += ",\n  \"source\": ";
    if (data.source.empty()) {
        out += "null";
    } else {
        appendJsonString(out, data.source);
    }
    out += ",\n  \"destination\": ";
    if (data.destination.empty()) {
        out += "null";
    } else {
        appendJsonString(out, data.destination);
    }
    out += ",\n  \"started\": \"" + utcTime(report.started) + "\"";
    out += ",\n  \"ended\": \"" + utcTime(report.ended) + "\"";
    // Taken from the time points themselves, since the two written times show whole seconds: 1234
    // ms becomes 1.234.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(report.ended - report.started)
            .count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(millis) / 1000.0);
    out += ",\n  \"seconds\": ";
    out += seconds;
    out += ",\n  \"installed\": ";
    appendEntries(out, data.installed, false);
    out += ",\n  \"replaced\": ";
    appendEntries(out, data.replaced, false);
    out += ",\n  \"skipped\": ";
    appendEntries(out, data.skipped, true);
    out += ",\n  \"registry\": [";
    for (size_t i = 0; i < data.registry.size(); ++i) {
        const RegistryChange& change = data.registry[i];
        out += i ? ",\n    {\"key\": " : "\n    {\"key\": ";
        appendJsonString(out, change.key);
        out += ", \"name\": ";
        appendJsonString(out, change.name);
        // A deletion carries no data, so a reader must look for "deleted" before "data".
        if (change.deleted) {
            out += ", \"deleted\": true}";
        } else {
            out += ", \"data\": ";
            appendJsonString(out, change.data);
            out += '}';
        }
    }
    out += data.registry.empty() ? "]" : "\n  ]";
    out += ",\n  \"bytes\": {\"copied\": " + std::to_string(data.bytesCopied) +
           ", \"needed\": " + std::to_string(data.bytesNeeded) + ", \"free\": " +
           (data.freeBytes ? std::to_string(*data.freeBytes) : std::string("null")) + "}";
    out += ",\n  \"warnings\": [";
    for (size_t i = 0; i < data.warnings.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        appendJsonString(out, data.warnings[i]);
    }
    out += data.warnings.empty() ? "]" : "\n  ]";
    out += "\n}\n";
    return out;
}

namespace {

// Sizes in the size label's decimal units, with English separators: the dry run's text is for
// administrators and their tools, whatever the user's locale.
std::string readableSize(uint64_t bytes) {
    static const FixedNumberFormat english(",", ".");
    return sizeInLabelUnits(static_cast<double>(bytes), english, true);
}

std::string sizeText(const SummaryEntry& entry) {
    // A single file shows its size alone; a folder shows its count too, as in "1 file, " or "0
    // files, " before the size.
    if (!entry.folder) return readableSize(entry.bytes);
    return std::to_string(entry.files) + (entry.files == 1 ? " file, " : " files, ") +
           readableSize(entry.bytes);
}

}  // namespace

std::string dryRunText(const RunReport& report) {
    const RunSummaryData& data = report.summary;
    std::string out = "Dry run: nothing was changed.\n";
    for (const SummaryEntry& entry : data.installed) {
        out += "install  " + entry.path + "  (" + sizeText(entry) + ")\n";
    }
    for (const SummaryEntry& entry : data.replaced) {
        out += "replace  " + entry.path + "  (" + sizeText(entry) + ")\n";
    }
    for (const SummaryEntry& entry : data.skipped) {
        out += "skip     " + entry.path + "  (" + entry.reason + ")\n";
    }
    for (const RegistryChange& change : data.registry) {
        out += "registry " + change.key + " " + (change.name.empty() ? "(Default)" : change.name) +
               (change.deleted ? " deleted" : " = " + change.data) + "\n";
    }
    for (const std::string& warning : data.warnings) out += "warning  " + warning + "\n";
    // The rounded size comes with the exact byte count, as the rounding can hide a small
    // shortfall.
    out += "Needed: " + readableSize(data.bytesNeeded) + " (" + std::to_string(data.bytesNeeded) +
           " bytes); free: ";
    out += data.freeBytes
               ? readableSize(*data.freeBytes) + " (" + std::to_string(*data.freeBytes) + " bytes)"
               : std::string("unknown");
    if (!data.destination.empty()) out += " in " + data.destination;
    out += ".\n";
    // The exit status decides, not the message: a message in a successful run is left out.
    if (report.exitStatus == 0) {
        out += "The run would succeed (result " + report.outcome + ").\n";
    } else if (!data.message.empty()) {
        out += "The run would fail (result " + report.outcome + "): " + data.message + "\n";
    } else {
        out += "The run would fail (result " + report.outcome + ").\n";
    }
    return out;
}

}  // namespace chromaset
