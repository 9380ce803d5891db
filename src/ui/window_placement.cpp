// SPDX-License-Identifier: MIT
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace chromaset {

// Computes window positions that stay on the screen and returns dialogs to their normal state.
// centreDialog chooses the area and the window to centre over, then lets keptWithin correct the
// result; an invalid area leaves the frame where it is.
QRect keptWithin(QRect frame, const QRect& area) {
    if (!area.isValid()) return frame;
    // For an area from 0 to 1919, a frame 800 wide at 1500 moves to 1120. One 2000 wide would get
    // -80, and the outer max makes that 0.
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

void keepNormalState(QWidget& dialog, const QEvent& event) {
    if (event.type() != QEvent::WindowStateChange) return;
    // The change back to normal raises this event again; it ends here, so there is no loop.
    if (!(dialog.windowState() &
          (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Once the window manager is done with the change.
    QTimer::singleShot(0, &dialog, [window = QPointer<QWidget>(&dialog)] {
        // showNormal would bring back a dialog that was closed in the meantime.
        if (!window || !window->isVisible()) return;
        window->setWindowState(Qt::WindowNoState);
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}

}  // namespace chromaset
