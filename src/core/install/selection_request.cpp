// SPDX-License-Identifier: MIT
#include "core/install/selection_request.h"

#include <set>

namespace chromaset {
namespace {

// What a line shows in a message: its control characters as "?", at most 200 bytes.
std::string shown(std::string_view text) {
    std::string out(text.substr(0, 200));
    for (char& c : out) {
        // The cast matters where char is signed: a byte of 0x80 or more would be negative there,
        // pass the "< 0x20" test and turn UTF-8 text into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace

SelectionRequest parseSelectionRequest(std::string_view text) {
    SelectionRequest request;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a line feed, end is the text's size, so start passes it and the
        // loop stops.
        start = end + 1;
        // Counted before the blank test, so the numbers in messages match the lines of the text,
        // blank ones included.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line of TABs and spaces alone counts as blank here and is not reported as a problem.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        // The first TAB divides the line: "A<TAB>B<TAB>C" gives model "A" and set "B<TAB>C". A TAB
        // at either end that leaves a name empty makes the line a problem.
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) {
            request.problems.push_back("line " + std::to_string(number) + " \"" + shown(line) +
                                       "\" is not MODEL<TAB>SET");
            continue;
        }
        request.sets.push_back(
            {std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)), number});
    }
    return request;
}

std::vector<std::string> applySelectionRequest(ModelTree& model, const SelectionRequest& request) {
    CheckTree& tree = model.tree;
    std::set<NodeId> chosen;
    std::vector<std::string> unmatched;
    // Model and set names are compared the one way names are compared everywhere: folded.
    struct FoldedNames {
        std::string model;
        std::string set;
    };
    // Folded once up front, as each request is compared with the records in turn. records[i]
    // belongs to modelInfoList[i], so the two must keep the same order and length.
    std::vector<FoldedNames> records;
    records.reserve(model.modelInfoList.size());
    for (const ModelInfoRecord& record : model.modelInfoList) {
        records.push_back({model.fold(record.modelName), model.fold(record.setName)});
    }
    for (const SetRequest& wanted : request.sets) {
        bool matched = false;
        const std::string wantedModel = model.fold(wanted.model);
        // For "*" the folded set stays empty and is not compared; the tests below look at
        // wanted.set instead.
        const std::string wantedSet = wanted.set == "*" ? std::string() : model.fold(wanted.set);
        for (size_t index = 0; index < model.modelInfoList.size(); ++index) {
            const ModelInfoRecord& record = model.modelInfoList[index];
            if (records[index].model != wantedModel) continue;
            if (wanted.set != "*" && records[index].set != wantedSet) continue;
            const NodeId node = tree.nodeByKey(record.setKey());
            // A record without a node does not count as a match, so a request that meets only such
            // records is reported as unmatched.
            if (node == kNoNode) continue;
            chosen.insert(node);
            matched = true;
        }
        if (!matched) {
            unmatched.push_back(wanted.set == "*"
                                    ? "no model \"" + shown(wanted.model) + "\" in the tree"
                                    : "no set \"" + shown(wanted.set) + "\" of model \"" +
                                          shown(wanted.model) + "\" in the tree");
        }
    }
    // Every set node once; then the model nodes and the root follow.
    std::set<NodeId> done;
    for (const ModelInfoRecord& record : model.modelInfoList) {
        const NodeId node = tree.nodeByKey(record.setKey());
        // Records can share a key, and the insert lets a node be set just once. done then holds
        // the set nodes whose parents need updating.
        if (node == kNoNode || !done.insert(node).second) continue;
        tree.setState(node, chosen.count(node) ? CheckState::All : CheckState::None);
    }
    // Each update goes from the set up to the root.
    for (const NodeId node : done) tree.updateParentCheckState(node);
    return unmatched;
}

}  // namespace chromaset
