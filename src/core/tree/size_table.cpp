// SPDX-License-Identifier: MIT
#include "core/tree/size_table.h"

#include "core/util/text/numeric_value.h"

namespace chromaset {

// Size texts sit in insertion order in vectors that grow together, and two maps lead from a name
// to its index there. A lookup tries the spelling first added, then the folded name. Numbers are
// parsed on first request and kept beside the text.
bool SizeTable::add(std::string_view name, std::string sizeText) {
    // The vector's length before the push is the index the new text gets: with two texts stored,
    // the third name gets entry 2.
    const auto [place, added] = byFold_.try_emplace(fold_(name), static_cast<Entry>(texts_.size()));
    if (!added) return false;
    texts_.push_back(std::move(sizeText));
    values_.push_back(0);
    valueKnown_.push_back(false);
    winners_.try_emplace(std::string(name), place->second);
    return true;
}

SizeTable::Entry SizeTable::entryOf(std::string_view name) const {
    if (const auto winner = winners_.find(name); winner != winners_.end()) return winner->second;
    const auto found = byFold_.find(fold_(name));
    return found == byFold_.end() ? kNoEntry : found->second;
}

std::optional<std::string_view> SizeTable::sizeText(std::string_view name) const {
    const Entry entry = entryOf(name);
    if (entry == kNoEntry) return std::nullopt;
    return std::string_view(texts_[entry]);
}

void SizeTable::learnValue(Entry entry) const {
    values_[entry] = numericValue(texts_[entry]);
    valueKnown_[entry] = true;
}

double SizeTable::sizeOf(std::string_view name) const {
    const Entry entry = entryOf(name);
    // kNoEntry must be caught here, because sizeAt indexes the vectors with no check of its own.
    return entry == kNoEntry ? 0.0 : sizeAt(entry);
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
