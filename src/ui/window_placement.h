// SPDX-License-Identifier: MIT
// Where the windows open: fully on the screen they open on, and dialogs centred on the
// window they belong to.
#pragma once

#include <QEvent>
#include <QRect>
#include <QWidget>

namespace chromaset {

// `frame` moved as little as it takes to lie within `area` (its top-left corner inside when
// it is larger): a window whose title bar is off the screen cannot be moved back.
QRect keptWithin(QRect frame, const QRect& area);

// The available geometry of the screen a window is on (the primary screen's before it has
// one); invalid without screens.
QRect availableAreaOf(const QWidget& window);

// Places a dialog, at its present size, centred on the owner's frame (on the screen without
// a visible owner), fully on the screen.
void centreDialog(QWidget& dialog, const QWidget* owner);

// For a dialog's changeEvent: a dialog the run waits for takes back its normal state when the
// window manager minimises or maximises it (some draw those buttons on every window with a
// title bar, whatever the window asks): minimised while no other window is shown, it would
// leave an empty screen and a run that waits for it.
void keepNormalState(QWidget& dialog, const QEvent& event);

}  // namespace chromaset
