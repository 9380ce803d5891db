// SPDX-License-Identifier: MIT
// The Qt item model over the core's check tree: one column, a node's label as its text and
// its check state as Qt's check state (for assistive technology) and as the picture key.
// The model only reads the tree; state changes come from the core and are passed on as one
// dataChanged per run of siblings at the end of each core operation.
#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "core/tree/check_tree.h"

namespace chromaset {

class CheckTreeModel : public QAbstractItemModel, private CheckTreeObserver {
    Q_OBJECT

  public:
    // The picture key of a node's state ("None", "Some", "All"; empty without a state).
    static constexpr int PictureKeyRole = Qt::UserRole + 1;
    // The node's id in the core tree.
    static constexpr int NodeRole = Qt::UserRole + 2;

    explicit CheckTreeModel(CheckTree& tree, QObject* parent = nullptr);
    ~CheckTreeModel() override;

    // The tree shown; an empty one once the shown tree has gone.
    CheckTree& tree() const { return *tree_; }
    QModelIndex indexOf(NodeId node) const;
    static NodeId nodeOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // A node's Expanded was set in the core.
    void expansionChanged(const QModelIndex& index, bool expanded);

  private:
    void nodeAboutToBeAdded(NodeId parent, int row) override;
    void nodeAdded(NodeId node) override;
    void stateChanged(NodeId node) override;
    void expandedChanged(NodeId node) override;
    void changesEnded() override;
    void treeGone() override;

    CheckTree* tree_;
    CheckTree empty_;              // shown once the tree has gone
    std::vector<NodeId> changed_;  // nodes whose state changed since the last changesEnded
    std::vector<NodeId> expandedChanged_;
};

}  // namespace chromaset
