// SPDX-License-Identifier: MIT
// The size lists of the installation source ("iccsize.txt", "trcsize.txt"): one
// "name=size" a line, read into a table of size texts keyed by folder name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/util/text/text_lines.h"

namespace chromaset {

// The form a name is compared by, so that names differing only in letter case meet.
using NameFold = std::function<std::string(std::string_view)>;

class SizeTable {
  public:
    // The number of a table entry: its place in the order the names were added. Names that
    // differ only in letter case share one entry.
    using Entry = int32_t;
    static constexpr Entry kNoEntry = -1;

    explicit SizeTable(NameFold fold) : fold_(std::move(fold)) {}

    // Adds the size text under `name`; a name already there (in any letter case) keeps its
    // first text and false is returned.
    bool add(std::string_view name, std::string sizeText);
    // The size text of a name, looked up without regard to letter case.
    std::optional<std::string_view> sizeText(std::string_view name) const;
    // The numeric value of the name's size text; 0 when the table has no such name.
    double sizeOf(std::string_view name) const;
    size_t size() const { return texts_.size(); }

    // The entry a name finds (without regard to letter case), or kNoEntry.
    Entry entryOf(std::string_view name) const;
    // The numeric value of an entry's size text, worked out on the first call only (the
    // size label sums these for every selected folder after each toggle).
    double sizeAt(Entry entry) const {
        if (!valueKnown_[entry]) learnValue(entry);
        return values_[entry];
    }

  private:
    void learnValue(Entry entry) const;

    // Looked up by string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    using EntryMap = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

    NameFold fold_;
    std::vector<std::string> texts_;  // by entry
    mutable std::vector<double> values_;
    mutable std::vector<bool> valueKnown_;
    EntryMap byFold_;  // folded name -> entry
    // The spelling of each name that won its fold -> its entry: a name looked up as it was
    // written in the file needs no fold.
    EntryMap winners_;
};

// Adds one line of a size list: the name is everything before the first "=", the size text
// everything after it, both untrimmed. A line without "=" adds nothing.
void addSizeLine(SizeTable& table, std::string_view line);
// Adds every line the reader gives, in order, so the first line of a name wins. A line the
// reader had to cut is passed over: its name or its size would be wrong.
void addSizeLines(SizeTable& table, TextLineReader& lines);

}  // namespace chromaset
