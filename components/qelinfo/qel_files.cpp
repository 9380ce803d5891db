#include "qel_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace chromaset::qelinfo {
namespace {

// Calls `take` with each line in turn, without holding them all.
template <typename Take>
void forEachLine(std::string_view text, Take take) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            take(text.substr(start));
            return;
        }
        if (!take(text.substr(start, end - start))) return;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

// The line's TAB-separated fields, the first six at most (the ones a record holds).
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (fields.size() < std::tuple_size_v<QelRecord>) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

bool isSkipped(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#';
}

bool endsInQel(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".qel";
}

}  // namespace

std::vector<QelRecord> recordsOfQelText(std::string_view text, size_t maxRecords) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<QelRecord> records;
    std::optional<std::string> model;
    forEachLine(text, [&](std::string_view line) {
        if (records.size() >= maxRecords) return false;
        if (isSkipped(line)) return true;
        const std::vector<std::string_view> fields = splitFields(line);
        if (!model) {
            if (fields[0] != "model" || fields.size() < 2) return false;
            model = std::string(fields[1].substr(0, kKeptFieldBytes));
            return true;
        }
        if (fields[0] != "set") return true;
        QelRecord record;
        record[0] = *model;
        for (size_t f = 1; f < fields.size() && f < record.size(); ++f) {
            record[f] = std::string(fields[f].substr(0, kKeptFieldBytes));
        }
        records.push_back(std::move(record));
        return true;
    });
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
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) continue;
        // The size as the listing saw it sizes the read; a file that grew meanwhile is read
        // no further than the bound, and one byte past it tells it is too large.
        std::error_code sizeError;
        const uintmax_t size = std::filesystem::file_size(folder / name, sizeError);
        if (sizeError) continue;
        std::string text(std::min<uintmax_t>(size, kLargestQelFile) + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (size > kLargestQelFile || (text.size() > size && text.size() > kLargestQelFile)) {
            std::fprintf(stderr,
                         "qelinfo: %s is larger than %zu bytes; its records are passed over\n",
                         (folder / name).c_str(), kLargestQelFile);
            continue;
        }
        std::vector<QelRecord> more = recordsOfQelText(text, kMaxRecords - records.size());
        records.insert(records.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    }
    return records;
}

}  // namespace chromaset::qelinfo
