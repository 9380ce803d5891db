// SPDX-License-Identifier: MIT
// The tri-state check tree: nodes with a unique key, a label and a check state ("None",
// "Some", "All", or none at all), with the toggle and the two propagation rules. A node's
// state is its picture key; a node without one is passed over when its parent's state is
// worked out.
//
// Every node keeps the number of its children in each state, so a parent's new state is
// found in constant time instead of by a walk over its siblings, with the same result: a
// "Some" child, or both an "All" and a "None" child, give "Some"; only "None" children give
// "None"; only "All" children give "All"; children without a state leave the parent as it
// is. Toggling the root of a tree of tens of thousands of sets thus costs one visit per node.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace chromaset {

enum class CheckState : uint8_t { Unset, None, Some, All };

// The picture key of a state ("None", "Some", "All"; empty for Unset) and back: any other key
// is no check state.
std::string_view pictureKeyOf(CheckState state);
CheckState checkStateOfPictureKey(std::string_view key);

using NodeId = int32_t;
inline constexpr NodeId kNoNode = -1;

// Told of every change, so that a view can follow. Changes made by one operation end with
// one changesEnded(), so a view can repaint once per operation.
class CheckTreeObserver {
  public:
    virtual ~CheckTreeObserver() = default;
    virtual void nodeAboutToBeAdded(NodeId /*parent*/, int /*row*/) {}
    virtual void nodeAdded(NodeId /*node*/) {}
    virtual void stateChanged(NodeId /*node*/) {}
    virtual void expandedChanged(NodeId /*node*/) {}
    virtual void changesEnded() {}
    // The tree is being destroyed: the observer must not touch it from now on.
    virtual void treeGone() {}
};

class CheckTree {
  public:
    CheckTree() = default;
    ~CheckTree();
    CheckTree(const CheckTree&) = delete;
    CheckTree& operator=(const CheckTree&) = delete;

    // One observer at a time; nullptr removes it.
    void setObserver(CheckTreeObserver* observer) { observer_ = observer; }
    CheckTreeObserver* observer() const { return observer_; }

    // Adds a node as the last child of `parent` (kNoNode for a top node). A key already in
    // the tree adds nothing and gives kNoNode.
    NodeId addNode(NodeId parent, std::string key, std::string text);
    // The node of a key, or kNoNode.
    NodeId nodeByKey(std::string_view key) const;

    size_t nodeCount() const { return nodes_.size(); }
    // Makes room for `nodes` nodes in all, so that adding that many moves nothing.
    void reserve(size_t nodes);
    const std::string& key(NodeId node) const { return nodes_[node].key; }
    const std::string& text(NodeId node) const { return nodes_[node].text; }

    CheckState state(NodeId node) const { return nodes_[node].state; }
    // Sets the state alone; nothing propagates.
    void setState(NodeId node, CheckState state);

    bool expanded(NodeId node) const { return nodes_[node].expanded; }
    void setExpanded(NodeId node, bool expanded);

    // Navigation. parent() of a top node, next() past the last sibling and child() of a leaf
    // give kNoNode.
    NodeId parent(NodeId node) const { return nodes_[node].parent; }
    NodeId root(NodeId node) const;
    NodeId firstSibling(NodeId node) const;
    NodeId next(NodeId node) const;
    NodeId child(NodeId node) const;
    int childCount(NodeId node) const { return static_cast<int>(nodes_[node].children.size()); }
    NodeId childAt(NodeId node, int row) const { return nodes_[node].children[row]; }
    // The top nodes in the order they were added.
    int topCount() const { return static_cast<int>(tops_.size()); }
    NodeId topAt(int row) const { return tops_[row]; }
    // The node's place among its siblings.
    int row(NodeId node) const { return nodes_[node].row; }

    // "None" and "Some" become "All"; "All" and no state become "None"; then the new state
    // goes down to every descendant and up to the root.
    void toggleNodeCheck(NodeId node);
    // Every descendant of the node, depth first, gets "All" when the node is "All" and
    // "None" otherwise.
    void setChildrenCheckState(NodeId node);
    // The parent's state from the node and its siblings, then the grandparent's from the
    // parent and its siblings, and so on; nothing is done above the root.
    void updateParentCheckState(NodeId node);

  private:
    struct Node {
        std::string key;
        std::string text;
        NodeId parent = kNoNode;
        int row = 0;
        std::vector<NodeId> children;
        // Children in state None, Some and All.
        int32_t childrenIn[3] = {0, 0, 0};
        CheckState state = CheckState::Unset;
        bool expanded = false;
    };

    // Batches the observer's changesEnded() to the outermost public operation.
    class Batch {
      public:
        explicit Batch(CheckTree& tree) : tree_(tree) { ++tree_.depth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        CheckTree& tree_;
    };

    void changeState(NodeId node, CheckState state);
    // The state a parent takes from its children's, or nothing when none has a state.
    std::optional<CheckState> stateFromChildren(NodeId parent) const;

    std::vector<Node> nodes_;
    std::vector<NodeId> tops_;
    // Looked up by string_view without making a string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, NodeId, KeyHash, std::equal_to<>> byKey_;
    CheckTreeObserver* observer_ = nullptr;
    int depth_ = 0;
    bool changed_ = false;
};

}  // namespace chromaset
