// SPDX-License-Identifier: MIT
#include "qel_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/util/text/ascii_case.h"

namespace chromaset::qelinfo {
namespace {

// Calls `take` with each line in turn, without holding them all.
template <typename Take>
void forEachLine(std::string_view text, Take take) {
    size_t start = 0;
    const size_t size = text.size();
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
        if (end == size) {
            take(text.substr(start));
            return;
        }
        if (!take(text.substr(start, end - start))) return;
        start = end + 1;
        if (text[end] == '\r' && start < size && text[start] == '\n') ++start;
    }
}

// The line's TAB-separated fields, the first six at most (the ones a record holds).
struct Fields {
    std::array<std::string_view, std::tuple_size_v<QelRecord>> text;
    size_t count = 0;
};

Fields splitFields(std::string_view line) {
    Fields fields;
    size_t start = 0;
    while (fields.count < fields.text.size()) {
        const size_t tab = line.find('\t', start);
        fields.text[fields.count++] =
            line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

bool isSkipped(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#';
}

bool endsInQel(const std::string& name) {
    return name.size() >= 4 && asciiUpper(std::string_view(name).substr(name.size() - 4)) == ".QEL";
}

}  // namespace

namespace {

// recordsOfQelText, adding the records to `records`.
void addRecordsOfQelText(std::string_view text, size_t maxRecords,
                         std::vector<QelRecord>& records) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const size_t before = records.size();
    std::optional<std::string> model;
    forEachLine(text, [&](std::string_view line) {
        if (records.size() - before >= maxRecords) return false;
        if (isSkipped(line)) return true;
        const Fields fields = splitFields(line);
        if (!model) {
            if (fields.text[0] != "model" || fields.count < 2) return false;
            model = std::string(fields.text[1].substr(0, kKeptFieldBytes));
            return true;
        }
        if (fields.text[0] != "set") return true;
        QelRecord& record = records.emplace_back();
        record[0] = *model;
        for (size_t f = 1; f < fields.count; ++f) {
            record[f].assign(fields.text[f].substr(0, kKeptFieldBytes));
        }
        return true;
    });
}

// The text of one file: no more than `bound` bytes and one more, so that a larger file shows.
// Nothing when it cannot be opened, is no plain file or its size cannot be learnt; `size` is
// its size when opened.
std::optional<std::string> readBounded(const std::filesystem::path& path, size_t bound,
                                       uintmax_t& size) {
    // Not blocking on the open: a name that became a FIFO after the listing is refused
    // below instead of waiting for a writer.
#ifdef _WIN32
    // Windows opens in binary mode only when asked; a FIFO cannot appear there.
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
#endif
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    size = static_cast<uintmax_t>(st.st_size);
    std::string text(static_cast<size_t>(std::min<uintmax_t>(size, bound)) + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

}  // namespace

std::vector<QelRecord> recordsOfQelText(std::string_view text, size_t maxRecords) {
    std::vector<QelRecord> records;
    addRecordsOfQelText(text, maxRecords, records);
    return records;
}

std::optional<std::vector<QelRecord>> recordsOfFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        if (endsInQel(name) && it->is_regular_file(kindError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<QelRecord> records;
    for (const std::string& name : names) {
        if (records.size() >= kMaxRecords) break;
        // The size as the opened file has it sizes the read; a file that grew meanwhile is
        // read no further than the bound, and one byte past it tells it is too large.
        uintmax_t size = 0;
        const std::optional<std::string> text = readBounded(folder / name, kLargestQelFile, size);
        if (!text) continue;
        if (size > kLargestQelFile || (text->size() > size && text->size() > kLargestQelFile)) {
            std::fprintf(stderr,
                         "qelinfo: %s is larger than %zu bytes; its records are passed over\n",
                         (folder / name).string().c_str(), kLargestQelFile);
            continue;
        }
        addRecordsOfQelText(*text, kMaxRecords - records.size(), records);
    }
    return records;
}

}  // namespace chromaset::qelinfo
