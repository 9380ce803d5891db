// SPDX-License-Identifier: MIT
#include "ui/tree/check_tree_model.h"

#include <algorithm>

namespace chromaset {

// Presents a check tree to Qt's views without copying it: each index carries a node's id, and
// answers are read from the tree when asked. As the tree's observer, the model announces an added
// node around its insertion, but only collects state and expansion changes until changesEnded()
// sends them. When the tree goes away, the model turns to an empty one of its own, so views can
// keep asking.
CheckTreeModel::CheckTreeModel(CheckTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(&tree) {
    tree_->setObserver(this);
}

CheckTreeModel::~CheckTreeModel() {
    // Another model may have taken the tree over since.
    if (tree_->observer() == this) tree_->setObserver(nullptr);
}

// An invalid index is Qt's invisible root and maps to kNoNode, which the other methods take as the
// level above the top nodes.
NodeId CheckTreeModel::nodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<NodeId>(index.internalId()) : kNoNode;
}

QModelIndex CheckTreeModel::indexOf(NodeId node) const {
    if (node == kNoNode) return {};
    // The row is asked of the tree each time, so the index fits the node's present place.
    return createIndex(tree_->row(node), 0, static_cast<quintptr>(node));
}

QModelIndex CheckTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Rows are checked here, so the tree is asked only for children it has.
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    const NodeId parentNode = nodeOf(parent);
    const NodeId node = parentNode == kNoNode ? tree_->topAt(row) : tree_->childAt(parentNode, row);
    return createIndex(row, 0, static_cast<quintptr>(node));
}

QModelIndex CheckTreeModel::parent(const QModelIndex& child) const {
    const NodeId node = nodeOf(child);
    // For a parent of kNoNode, indexOf gives the invalid index, by which Qt knows a top-level
    // item.
    return node == kNoNode ? QModelIndex() : indexOf(tree_->parent(node));
}

int CheckTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as Qt's views expect; the invalid root has column -1 and passes.
    if (parent.column() > 0) return 0;
    const NodeId node = nodeOf(parent);
    return node == kNoNode ? tree_->topCount() : tree_->childCount(node);
}

int CheckTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CheckTreeModel::data(const QModelIndex& index, int role) const {
    const NodeId node = nodeOf(index);
    if (node == kNoNode) return {};
    const CheckState state = tree_->state(node);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(tree_->text(node));
        case Qt::CheckStateRole:
            switch (state) {
                case CheckState::All:
                    return Qt::Checked;
                case CheckState::Some:
                    return Qt::PartiallyChecked;
                case CheckState::None:
                    return Qt::Unchecked;
                case CheckState::Unset:
                    // An empty value, unlike Unchecked, means the node has no check state at all.
                    return {};
            }
            return {};
        case Qt::AccessibleDescriptionRole:
            // Qt's item cells report "checked" and "checkable" to assistive technology but,
            // in this Qt, not the partly checked state: the description says all three.
            switch (state) {
                case CheckState::All:
                    return QStringLiteral("checked");
                case CheckState::Some:
                    return QStringLiteral("partly checked");
                case CheckState::None:
                    return QStringLiteral("not checked");
                case CheckState::Unset:
                    return {};
            }
            return {};
        // The delegate turns this key back into a state to choose the picture it draws.
        case PictureKeyRole: {
            const std::string_view key = pictureKeyOf(state);
            return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        }
        case NodeRole:
            return node;
        default:
            return {};
    }
}

Qt::ItemFlags CheckTreeModel::flags(const QModelIndex& index) const {
    const NodeId node = nodeOf(index);
    if (node == kNoNode) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Checkable so that assistive technology reads the state; the view, not Qt's own check
    // box handling, changes it.
    if (tree_->state(node) != CheckState::Unset) flags |= Qt::ItemIsUserCheckable;
    // Spares views from looking for children. It is worked out at each call, so it goes once the
    // node gains a child.
    if (tree_->childCount(node) == 0) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

void CheckTreeModel::nodeAboutToBeAdded(NodeId parent, int row) {
    // Must run before the tree holds the new node: rowCount() reads the live tree, and Qt expects
    // the old count until the insertion is under way. One node is one row, so first and last are
    // equal.
    beginInsertRows(indexOf(parent), row, row);
}

void CheckTreeModel::nodeAdded(NodeId) {
    endInsertRows();
}

void CheckTreeModel::stateChanged(NodeId node) {
    // Only noted here, perhaps more than once for a node; changesEnded() sorts and thins the list.
    changed_.push_back(node);
}

void CheckTreeModel::expandedChanged(NodeId node) {
    expandedChanged_.push_back(node);
}

void CheckTreeModel::changesEnded() {
    // One signal per run of neighbouring siblings: sorted by parent, then row.
    std::vector<NodeId> changed;
    // Emptied before any signal goes out, so changes made by a slot gather in a fresh list and not
    // in the one being walked.
    changed.swap(changed_);
    std::sort(changed.begin(), changed.end(), [this](NodeId a, NodeId b) {
        const NodeId pa = tree_->parent(a), pb = tree_->parent(b);
        return pa != pb ? pa < pb : tree_->row(a) < tree_->row(b);
    });
    // Sorting has put duplicates side by side, as `unique` needs. One left in would break a run,
    // since its row is not the previous row plus 1.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    const QList<int> roles = {Qt::DisplayRole, Qt::CheckStateRole, PictureKeyRole};
    // Changed rows 2, 3 and 5 under one parent give two signals: 2 to 3, then 5 alone.
    for (size_t first = 0; first < changed.size();) {
        size_t last = first;
        while (last + 1 < changed.size() &&
               tree_->parent(changed[last + 1]) == tree_->parent(changed[first]) &&
               tree_->row(changed[last + 1]) == tree_->row(changed[last]) + 1) {
            ++last;
        }
        emit dataChanged(indexOf(changed[first]), indexOf(changed[last]), roles);
        first = last + 1;
    }
    std::vector<NodeId> expanded;
    expanded.swap(expandedChanged_);
    // Sent in the order noted, without removing duplicates. The state is read now, so a node
    // expanded and collapsed again is reported twice as collapsed.
    for (NodeId node : expanded) emit expansionChanged(indexOf(node), tree_->expanded(node));
}

void CheckTreeModel::treeGone() {
    // The reset makes views drop indexes whose ids belong to the old tree. The switch lies inside
    // it, and pending changes are discarded because their ids have no nodes in the empty tree.
    beginResetModel();
    tree_ = &empty_;
    changed_.clear();
    expandedChanged_.clear();
    endResetModel();
}

}  // namespace chromaset
