// SPDX-License-Identifier: MIT
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace chromaset {

QRect keptWithin(QRect frame, const QRect& area) {
    if (!area.isValid()) return frame;
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    return frame;
}

QRect availableAreaOf(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreDialog(QWidget& dialog, const QWidget* owner) {
    const bool shownOwner = owner && owner->isVisible();
    const QRect area = availableAreaOf(shownOwner ? *owner : dialog);
    const QRect over = shownOwner ? owner->frameGeometry() : area;
    if (!over.isValid()) return;
    // The frame a window manager adds is known only once the dialog is shown; before, it is
    // the dialog itself.
    QRect frame(QPoint(), dialog.frameGeometry().size().expandedTo(dialog.size()));
    frame.moveCenter(over.center());
    frame = keptWithin(frame, area);
    dialog.move(frame.topLeft());
}

}  // namespace chromaset
