// SPDX-License-Identifier: MIT
#include "ui/confirmation_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "ui/enter_key.h"
#include "ui/focus_frame.h"
#include "ui/twips.h"
#include "ui/window_placement.h"

namespace chromaset {

// Builds a fixed-size, parentless tool window that asks one question, and handles its frame, focus
// and keys. It neither acts on an answer nor closes itself: the outcome is a click on one of the
// two buttons, and Escape and Enter end in click() too, so mouse and keyboard take the same path.
// Each showing moves the focus to No, and gaining activation then makes that focus visible.
// centreOn() only positions the window; it does not show it.
ConfirmationWindow::ConfirmationWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Certified Chromaset"));

    question_ = new ElidedLabel(QStringLiteral("Are you realy want to cancel?"), this,
                                ElidedLabel::Wrap::Lines);
    question_->setObjectName(QStringLiteral("LabelMessage"));
    placeInTwips(question_, {720, 360, 3615, 495});

    noButton_ = new QPushButton(QStringLiteral("No"), this);
    noButton_->setObjectName(QStringLiteral("CommandContinue"));
    noButton_->setAutoDefault(false);
    placeInTwips(noButton_, {1800, 1080, 1215, 375});

    yesButton_ = new QPushButton(QStringLiteral("Yes"), this);
    yesButton_->setObjectName(QStringLiteral("CommandYes"));
    yesButton_->setAutoDefault(false);
    placeInTwips(yesButton_, {3120, 1080, 1215, 375});

    // In the same unit as the placements above: question and Yes both end at 720 + 3615 = 3120 +
    // 1215 = 4335, leaving 780 to the right edge.
    setFixedSize(twipsToPixels(5115), twipsToPixels(1605));
    // Tab follows the layout, left to right.
    setTabOrder(noButton_, yesButton_);
}

void ConfirmationWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline covers one pixel more than the rectangle's width and height; without the
    // -1 the right and bottom lines would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ConfirmationWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Escape with a modifier held is not an answer and goes on to the base class.
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        noButton_->click();
        return;
    }
    if (enterPressesFocusedButton(this, event)) return;
    QWidget::keyPressEvent(event);
}

void ConfirmationWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing starts on the safe answer.
    noButton_->setFocus(Qt::ActiveWindowFocusReason);
}

void ConfirmationWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes for both gaining and losing activation; only the gain needs the focus frame.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) showFocusFrame(this);
}

void ConfirmationWindow::centreOn(const QWidget* owner) {
    QRect area;
    // A hidden owner counts as none, both here and for the available area below. With no screen
    // either, the window stays where it is.
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(
        keptWithin(frame, availableAreaOf(owner && owner->isVisible() ? *owner : *this)).topLeft());
}

}  // namespace chromaset
