// SPDX-License-Identifier: MIT
#include "core/tree/check_tree.h"

#include <utility>

namespace chromaset {
namespace {

// Relies on the order of CheckState's values, Unset being 0, and on childrenIn's slots following
// it. Unset would give -1, outside the array, so callers must rule it out first, as changeState
// does.
int countIndex(CheckState state) {
    return static_cast<int>(state) - 1;  // None 0, Some 1, All 2; Unset is not counted
}

}  // namespace

std::string_view pictureKeyOf(CheckState state) {
    switch (state) {
        case CheckState::None:
            return "None";
        case CheckState::Some:
            return "Some";
        case CheckState::All:
            return "All";
        case CheckState::Unset:
            break;
    }
    return {};
}

CheckState checkStateOfPictureKey(std::string_view key) {
    if (key == "None") return CheckState::None;
    if (key == "Some") return CheckState::Some;
    if (key == "All") return CheckState::All;
    return CheckState::Unset;
}

// Tells the observer while the nodes still exist, since the members are destroyed only after this
// body has run.
CheckTree::~CheckTree() {
    if (observer_) observer_->treeGone();
}

CheckTree::Batch::~Batch() {
    // Only the outermost batch reports: toggleNodeCheck takes the depth to 1, each propagation
    // step to 2 and back, and the notice goes out at 0. An operation that changed nothing stays
    // silent.
    if (--tree_.depth_ == 0 && tree_.changed_) {
        // Cleared before the call, so a change the observer makes from changesEnded() is counted
        // as a new one.
        tree_.changed_ = false;
        if (tree_.observer_) tree_.observer_->changesEnded();
    }
}

NodeId CheckTree::addNode(NodeId parent, std::string key, std::string text) {
    if (byKey_.contains(key)) return kNoNode;
    Batch batch(*this);
    // A node's id is its index in nodes_. Nodes are only ever appended, so an id stays valid for
    // the tree's life.
    const NodeId id = static_cast<NodeId>(nodes_.size());
    std::vector<NodeId>& siblings = parent == kNoNode ? tops_ : nodes_[parent].children;
    const int row = static_cast<int>(siblings.size());
    // Comes before any change to the tree, so the observer still sees the old child count, which
    // equals the new node's row.
    if (observer_) observer_->nodeAboutToBeAdded(parent, row);
    Node node;
    // Copied, not moved, because the key is needed again for byKey_ below. The node starts Unset,
    // so its parent's counts need no update.
    node.key = key;
    node.text = std::move(text);
    node.parent = parent;
    node.row = row;
    nodes_.push_back(std::move(node));
    // `siblings` may refer into nodes_, which the push_back can move.
    (parent == kNoNode ? tops_ : nodes_[parent].children).push_back(id);
    byKey_.emplace(std::move(key), id);
    changed_ = true;
    if (observer_) observer_->nodeAdded(id);
    return id;
}

void CheckTree::reserve(size_t nodes) {
    nodes_.reserve(nodes);
    byKey_.reserve(nodes);
}

NodeId CheckTree::nodeByKey(std::string_view key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? kNoNode : found->second;
}

void CheckTree::setState(NodeId node, CheckState state) {
    Batch batch(*this);
    changeState(node, state);
}

// States are written only here, which keeps each parent's childrenIn in step: with counts {2, 0,
// 1}, a child going from None to All leaves {1, 0, 2}. Callers hold a Batch, without which
// changesEnded() would not follow.
void CheckTree::changeState(NodeId node, CheckState state) {
    Node& n = nodes_[node];
    if (n.state == state) return;
    if (n.parent != kNoNode) {
        int32_t* counts = nodes_[n.parent].childrenIn;
        if (n.state != CheckState::Unset) --counts[countIndex(n.state)];
        if (state != CheckState::Unset) ++counts[countIndex(state)];
    }
    n.state = state;
    changed_ = true;
    if (observer_) observer_->stateChanged(node);
}

void CheckTree::setExpanded(NodeId node, bool expanded) {
    if (nodes_[node].expanded == expanded) return;
    Batch batch(*this);
    nodes_[node].expanded = expanded;
    changed_ = true;
    if (observer_) observer_->expandedChanged(node);
}

NodeId CheckTree::root(NodeId node) const {
    while (nodes_[node].parent != kNoNode) node = nodes_[node].parent;
    return node;
}

NodeId CheckTree::firstSibling(NodeId node) const {
    const NodeId parent = nodes_[node].parent;
    return parent == kNoNode ? tops_.front() : nodes_[parent].children.front();
}

NodeId CheckTree::next(NodeId node) const {
    const NodeId parent = nodes_[node].parent;
    const std::vector<NodeId>& siblings = parent == kNoNode ? tops_ : nodes_[parent].children;
    // With three siblings, row 1 gives 2, the last one; row 2 gives 3, past the end, hence
    // kNoNode.
    const size_t after = static_cast<size_t>(nodes_[node].row) + 1;
    return after < siblings.size() ? siblings[after] : kNoNode;
}

NodeId CheckTree::child(NodeId node) const {
    const std::vector<NodeId>& children = nodes_[node].children;
    return children.empty() ? kNoNode : children.front();
}

// The node changes first because setChildrenCheckState reads its new state. Ancestors follow from
// the updated counts: if the children are All and None, toggling the None child gives {0, 0, 2},
// and the parent goes from Some to All.
void CheckTree::toggleNodeCheck(NodeId node) {
    Batch batch(*this);
    const CheckState now = nodes_[node].state;
    const bool becomesAll = now == CheckState::None || now == CheckState::Some;
    changeState(node, becomesAll ? CheckState::All : CheckState::None);
    setChildrenCheckState(node);
    updateParentCheckState(node);
}

void CheckTree::setChildrenCheckState(NodeId node) {
    Batch batch(*this);
    // Each child takes "All" from an "All" parent and "None" from any other, and passes its
    // new state on: so every descendant ends in the node's "All" or in "None". Depth first,
    // pre-order, without recursion.
    const CheckState target =
        nodes_[node].state == CheckState::All ? CheckState::All : CheckState::None;
    // Pushed in reverse, so that the first child is on top of the stack and is visited first.
    std::vector<NodeId> pending(nodes_[node].children.rbegin(), nodes_[node].children.rend());
    while (!pending.empty()) {
        const NodeId current = pending.back();
        pending.pop_back();
        changeState(current, target);
        const std::vector<NodeId>& children = nodes_[current].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Counts {2, 0, 1} give Some, {2, 0, 0} None and {0, 0, 2} All. A leaf, or a parent with only
// Unset children, has {0, 0, 0} and gives nothing, so updateParentCheckState leaves its state
// alone.
std::optional<CheckState> CheckTree::stateFromChildren(NodeId parent) const {
    const int32_t* counts = nodes_[parent].childrenIn;
    const int32_t none = counts[countIndex(CheckState::None)];
    const int32_t some = counts[countIndex(CheckState::Some)];
    const int32_t all = counts[countIndex(CheckState::All)];
    if (some > 0 || (all > 0 && none > 0)) return CheckState::Some;
    if (none > 0) return CheckState::None;
    if (all > 0) return CheckState::All;
    return std::nullopt;
}

void CheckTree::updateParentCheckState(NodeId node) {
    Batch batch(*this);
    // Every ancestor is worked out again, even when one keeps its state: an ancestor may hold
    // a state its children do not give (one set directly), and the walk must end where the
    // sibling scan would.
    for (NodeId parent = nodes_[node].parent; parent != kNoNode; parent = nodes_[parent].parent) {
        if (const std::optional<CheckState> state = stateFromChildren(parent)) {
            changeState(parent, *state);
        }
    }
}

}  // namespace chromaset
