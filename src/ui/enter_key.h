// SPDX-License-Identifier: MIT
// Enter and Return press the focused button of a window that is not a dialog, where Qt's
// buttons take only Space.
#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace chromaset {

// Presses the window's focused button for an Enter or Return key; says whether it did.
inline bool enterPressesFocusedButton(QWidget* window, const QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
}

}  // namespace chromaset
