// SPDX-License-Identifier: MIT
// Visible keyboard focus from a window's first showing on. Styles draw the focus frame only
// once the keyboard has moved the focus (Tab), and activating a window clears that state; a
// window whose buttons are meant for the keyboard shows it always.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace chromaset {

// Marks `window` as keyboard-driven once the activation has given its focus.
inline void showFocusFrame(QWidget* window) {
    QTimer::singleShot(0, window, [guard = QPointer<QWidget>(window)] {
        if (!guard) return;
        guard->setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focused = guard->focusWidget()) focused->update();
    });
}

}  // namespace chromaset
