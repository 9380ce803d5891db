// SPDX-License-Identifier: MIT
#include "ui/tree/check_picture_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <cmath>

#include "ui/tree/check_tree_model.h"

namespace chromaset {
namespace {

// Has the style lay out and draw each item with an empty decoration, then paints the check-state
// picture into that gap. initStyleOption makes the gap, and painting, measuring and both rectangle
// functions start from it, so the places they report match what is drawn. The state reaches
// paint() as a picture key from the model, and the picture set supplies a pixmap for the painter's
// pixel ratio.
constexpr int kPicturePixels = 14;

// Layout has no painter to ask, so the ratio comes from the widget, or from the application
// without one.
qreal ratioOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->devicePixelRatioF() : qApp->devicePixelRatio();
}

QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

CheckPictureDelegate::CheckPictureDelegate(const CheckStateImages& images, QObject* parent)
    : QStyledItemDelegate(parent), images_(images) {}

QSize CheckPictureDelegate::pictureSize(qreal devicePixelRatio) {
    const int devicePixels = kPicturePixels * CheckStateImages::pixelScale(devicePixelRatio);
    // At ratio 1.5 the scale is 2, so 28 device pixels / 1.5 = 18.67 becomes 19. The 1e-9 stops a
    // whole quotient with a tiny rounding error from gaining a pixel.
    const int logical = static_cast<int>(std::ceil(devicePixels / devicePixelRatio - 1e-9));
    return {logical, logical};
}

void CheckPictureDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Must follow the base call, which sets this feature when the model gives a check state; left
    // on, the style would draw its own box.
    option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // Room for the picture, which paint() draws itself; the style draws no icon there.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
    option->decorationSize = pictureSize(ratioOf(*option));
    option->decorationAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

void CheckPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Background, selection and label go first, so that the picture lies on top of them.
    styleOf(opt)->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const CheckState state =
        checkStateOfPictureKey(index.data(CheckTreeModel::PictureKeyRole).toString().toStdString());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = images_.pixmapFor(state, ratio);
    // A state without a picture still has its label drawn.
    if (pixmap.isNull()) return;
    // Placed on whole device pixels, drawn one to one.
    const QRect place = pictureRect(opt, index);
    // At ratio 1.5 a left edge of 5 is device pixel 7.5; it rounds to 8 and goes back as 5.33,
    // which keeps pixels from straddling.
    const QPointF topLeft(std::round(place.left() * ratio) / ratio,
                          std::round(place.top() * ratio) / ratio);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawPixmap(topLeft, pixmap);
    painter->restore();
}

QSize CheckPictureDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The decoration size set above counts here, so the row has room for the picture as well as
    // the text.
    return styleOf(opt)->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
}

// The model marks nodes with a state as user-checkable, which the base class would answer to a
// click or the space key by trying to write a new state.
bool CheckPictureDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                       const QModelIndex&) {
    return false;  // no check box of Qt's own to toggle
}

QRect CheckPictureDelegate::pictureRect(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect decoration =
        styleOf(opt)->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
    const QSize size = pictureSize(ratioOf(opt));
    // The style's decoration area may be taller than the picture: 20 against 14 puts the picture 3
    // below its top.
    return QRect(decoration.left(), decoration.top() + (decoration.height() - size.height()) / 2,
                 size.width(), size.height());
}

QRect CheckPictureDelegate::labelRect(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect text = styleOf(opt)->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const int margin = styleOf(opt)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget);
    // The style's text area can run on past the label, so it is cut to the text and its margins:
    // 40 pixels of text with a margin of 2 give 46. A label too long for the area keeps the
    // style's width.
    const int width = opt.fontMetrics.horizontalAdvance(opt.text) + 2 * (margin + 1);
    return QRect(text.left(), text.top(), std::min(width, text.width()), text.height());
}

}  // namespace chromaset
