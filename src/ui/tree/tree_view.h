// SPDX-License-Identifier: MIT
// ModelTreeView, the tree of printer models. A press stores where it happened; the click that
// follows toggles the node only when it was on the node's check picture: there is a node at
// that point and none a picture's width further left. A click on the label only selects, a
// click on the expander or on empty space changes no state. The space bar asks to toggle the
// selected node (the root is selected when a tree is shown); every typed character but
// Escape, which goes to the window, is swallowed, so typing neither searches nor moves
// (the arrow keys, which type nothing, still move).
#pragma once

#include <QPointF>
#include <QTreeView>

#include "core/tree/check_tree.h"
#include "ui/tree/check_picture_delegate.h"
#include "ui/tree/check_state_images.h"
#include "ui/tree/check_tree_model.h"

namespace chromaset {

class ModelTreeView : public QTreeView {
    Q_OBJECT

  public:
    explicit ModelTreeView(QWidget* parent = nullptr);

    // ImageList1: the pictures the nodes show.
    CheckStateImages& imageList() { return images_; }
    // Shows `tree` (which must outlive the view or the next call); nullptr shows nothing.
    void showTree(CheckTree* tree);
    CheckTreeModel* checkModel() const { return model_; }

    // HitTest: the node whose picture or label lies at a point of the viewport; kNoNode in
    // the indentation, on an expander or on empty space.
    NodeId nodeAt(const QPoint& point) const;
    // SelectedItem: the selected node, or kNoNode.
    NodeId selectedNode() const;
    // The picture's rectangle of a node, in viewport coordinates (for tests and tools).
    QRect pictureRectOf(NodeId node) const;
    QRect labelRectOf(NodeId node) const;

  signals:
    // The user asks to toggle this node (a click on its picture, or the space bar).
    void toggleRequested(NodeId node);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;

  private:
    QStyleOptionViewItem optionFor(const QModelIndex& index) const;
    void followExpansion(const QModelIndex& index, bool expanded);
    void expandAsTheTreeSays(const QModelIndex& parent);

    CheckStateImages images_;
    CheckPictureDelegate* delegate_;
    CheckTreeModel* model_ = nullptr;
    QPointF lastMouse_;  // where the last press on the viewport happened
    bool pressed_ = false;
};

}  // namespace chromaset
