#include "qel_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace chromaset::qelinfo {
namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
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

std::vector<QelRecord> recordsOfQelText(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<QelRecord> records;
    std::optional<std::string> model;
    for (std::string_view line : splitLines(text)) {
        if (isSkipped(line)) continue;
        const std::vector<std::string_view> fields = splitFields(line);
        if (!model) {
            if (fields[0] != "model" || fields.size() < 2) return records;
            model = std::string(fields[1]);
            continue;
        }
        if (fields[0] != "set") continue;
        QelRecord record;
        record[0] = *model;
        for (size_t f = 1; f < fields.size() && f < record.size(); ++f) {
            record[f] = std::string(fields[f]);
        }
        records.push_back(std::move(record));
    }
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
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) continue;
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::vector<QelRecord> more = recordsOfQelText(text);
        records.insert(records.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    }
    return records;
}

}  // namespace chromaset::qelinfo
