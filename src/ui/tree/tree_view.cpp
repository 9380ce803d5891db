// SPDX-License-Identifier: MIT
#include "ui/tree/tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace chromaset {

// Shows a check tree through a CheckTreeModel and turns mouse and space bar input into
// toggleRequested; the view itself never changes a check state. showTree swaps the model and
// copies the tree's expansion, after which the model's signal keeps it in step. Presses and double
// clicks store a point in lastMouse_, and the release decides from that point whether a picture
// was hit. Hit tests take their rectangles from the delegate.
ModelTreeView::ModelTreeView(QWidget* parent)
    : QTreeView(parent), delegate_(new CheckPictureDelegate(images_, this)) {
    setObjectName("TreeView1");
    setHeaderHidden(true);
    // The view does not own a delegate set this way; this one is freed as the view's child.
    // images_ is declared before delegate_, so it exists when the delegate receives it.
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height is measured once for all rows, so this holds only while every row is equally
    // high.
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAccessibleName("Printer models");
}

// The view moves to the new model before the old one is deleted, so it never shows a deleted
// model.
void ModelTreeView::showTree(CheckTree* tree) {
    CheckTreeModel* old = model_;
    model_ = tree ? new CheckTreeModel(*tree, this) : nullptr;
    setModel(model_);
    delete old;
    if (model_) {
        connect(model_, &CheckTreeModel::expansionChanged, this, &ModelTreeView::followExpansion);
        expandAsTheTreeSays(QModelIndex());
        // The root is current from the start, so that the space bar toggles it at once.
        const QModelIndex root = model_->index(0, 0);
        if (root.isValid()) setCurrentIndex(root);
    }
}

void ModelTreeView::followExpansion(const QModelIndex& index, bool expanded) {
    setExpanded(index, expanded);
}

// Walks below collapsed nodes too, so a branch opened later already has the right expansion
// inside. It only expands, which suits a newly set model where everything starts collapsed.
void ModelTreeView::expandAsTheTreeSays(const QModelIndex& parent) {
    for (int row = 0; row < model_->rowCount(parent); ++row) {
        const QModelIndex child = model_->index(row, 0, parent);
        if (model_->tree().expanded(CheckTreeModel::nodeOf(child))) setExpanded(child, true);
        expandAsTheTreeSays(child);
    }
}

QStyleOptionViewItem ModelTreeView::optionFor(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

QRect ModelTreeView::pictureRectOf(NodeId node) const {
    if (!model_) return {};
    const QModelIndex index = model_->indexOf(node);
    return delegate_->pictureRect(optionFor(index), index);
}

QRect ModelTreeView::labelRectOf(NodeId node) const {
    if (!model_) return {};
    const QModelIndex index = model_->indexOf(node);
    return delegate_->labelRect(optionFor(index), index);
}

// indexAt also answers for the indentation, so the hit is narrowed to the span from the picture's
// left edge to the label's right edge.
NodeId ModelTreeView::nodeAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return kNoNode;
    const NodeId node = CheckTreeModel::nodeOf(index);
    const QRect picture = pictureRectOf(node);
    const QRect label = labelRectOf(node);
    const QRect row = visualRect(index);
    const bool inRow = point.y() >= row.top() && point.y() <= row.bottom();
    const bool inNode = point.x() >= picture.left() && point.x() <= label.right();
    return inRow && inNode ? node : kNoNode;
}

NodeId ModelTreeView::selectedNode() const {
    if (!selectionModel()) return kNoNode;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? kNoNode : CheckTreeModel::nodeOf(selected.front());
}

void ModelTreeView::mousePressEvent(QMouseEvent* event) {
    lastMouse_ = event->position();
    pressed_ = true;
    QTreeView::mousePressEvent(event);
}

void ModelTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like the first: a quick second click on
    // a picture toggles again, and does not expand or collapse the node.
    lastMouse_ = event->position();
    pressed_ = true;
    const QPoint point = event->position().toPoint();
    const NodeId hit = nodeAt(point);
    const int offset = CheckPictureDelegate::pictureSize(devicePixelRatioF()).width();
    // With a picture 16 pixels wide at x 40 to 55, a press at 45 looks at 29, finds no node and
    // counts as the picture; a press at 60 looks at 44, is still on the node and counts as the
    // label.
    if (hit != kNoNode && nodeAt(point - QPoint(offset, 0)) == kNoNode) return;
    QTreeView::mouseDoubleClickEvent(event);
}

// The press point decides, not the release point: moving off the picture before letting go still
// toggles.
void ModelTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    const QPoint point = lastMouse_.toPoint();
    const NodeId hit = nodeAt(point);
    const int offset = CheckPictureDelegate::pictureSize(devicePixelRatioF()).width();
    if (hit != kNoNode && nodeAt(point - QPoint(offset, 0)) == kNoNode) emit toggleRequested(hit);
}

void ModelTreeView::keyPressEvent(QKeyEvent* event) {
    // Tested before the text, because Escape can carry text and would then be swallowed below.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();  // the window's: Escape acts as its Cancel
        return;
    }
    if (event->text().isEmpty()) {
        QTreeView::keyPressEvent(event);  // arrows and other keys that type nothing
        return;
    }
    if (event->text() == QLatin1String(" ")) {
        const NodeId selected = selectedNode();
        if (selected != kNoNode) emit toggleRequested(selected);
    }
    event->accept();
}

void ModelTreeView::keyboardSearch(const QString&) {}

}  // namespace chromaset
