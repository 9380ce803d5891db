// SPDX-License-Identifier: MIT
// Draws a node as its check-state picture followed by its label. Qt's own check box is
// neither drawn nor clickable: the picture is the state, and the view decides what a click
// does. The picture is enlarged by whole device pixels only, so it stays sharp.
#pragma once

#include <QStyledItemDelegate>

#include "ui/tree/check_state_images.h"

namespace chromaset {

class CheckPictureDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    CheckPictureDelegate(const CheckStateImages& images, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The picture's place and the label's place within an item's rectangle.
    QRect pictureRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QRect labelRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The picture's size in logical pixels at a device pixel ratio.
    static QSize pictureSize(qreal devicePixelRatio);

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    const CheckStateImages& images_;
};

}  // namespace chromaset
