// SPDX-License-Identifier: MIT
// The title bar our windows draw in place of the window manager's: the window's title and no
// buttons, icon or menu, in the style's look, as the active window's or not. Shared by the
// framed main and progress windows and by the dialogs' drawn frame.
#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

namespace chromaset {

// The height of the title bar: the style's, at least the application font's line and a margin.
int titleBarHeight(const QWidget& window);

// Draws the title bar of `window` in `rect` (window coordinates).
void paintTitleBar(QPainter& painter, const QWidget& window, const QRect& rect);

}  // namespace chromaset
