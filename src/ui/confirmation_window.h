// SPDX-License-Identifier: MIT
// frmMessage, the cancel confirmation: a borderless window with the question and the Yes and
// No buttons, kept out of the task bar. It draws a one-pixel frame in the palette's mid
// colour so that it reads as a window. From the keyboard: the focus starts on No (the safe
// answer), Tab goes No, Yes; Enter presses the focused button and Escape is No. A question
// too long for its two lines is elided in the middle, the whole of it in the tooltip.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "ui/elided_label.h"

namespace chromaset {

class ConfirmationWindow : public QWidget {
    Q_OBJECT

  public:
    ConfirmationWindow();

    ElidedLabel* question() const { return question_; }
    QPushButton* yesButton() const { return yesButton_; }
    QPushButton* noButton() const { return noButton_; }

    // Centres the window on the owner's frame, or on the screen when there is no owner.
    void centreOn(const QWidget* owner);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    ElidedLabel* question_;
    QPushButton* noButton_;
    QPushButton* yesButton_;
};

}  // namespace chromaset
