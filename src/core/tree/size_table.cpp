#include "core/tree/size_table.h"

#include "core/util/text/numeric_value.h"

namespace chromaset {

bool SizeTable::add(std::string_view name, std::string sizeText) {
    const auto [place, added] = texts_.try_emplace(fold_(name), std::move(sizeText));
    if (added) winners_.try_emplace(std::string(name), place->second);
    return added;
}

std::optional<std::string_view> SizeTable::sizeText(std::string_view name) const {
    if (const auto winner = winners_.find(std::string(name)); winner != winners_.end()) {
        return std::string_view(winner->second);
    }
    const auto found = texts_.find(fold_(name));
    if (found == texts_.end()) return std::nullopt;
    return std::string_view(found->second);
}

double SizeTable::sizeOf(std::string_view name) const {
    const std::optional<std::string_view> text = sizeText(name);
    return text ? numericValue(*text) : 0.0;
}

void addSizeLine(SizeTable& table, std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    table.add(line.substr(0, equals), std::string(line.substr(equals + 1)));
}

void addSizeLines(SizeTable& table, TextLineReader& lines) {
    std::string line;
    while (lines.readLine(line)) {
        if (!lines.lastLineCut()) addSizeLine(table, line);
    }
}

}  // namespace chromaset
