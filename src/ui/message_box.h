// SPDX-License-Identifier: MIT
// The program's modal message boxes, with a seam for tests: a test sets the next answer, and
// the next box is answered with it at once instead of being shown and waited for.
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

namespace chromaset {

class MessageBox {
  public:
    // What an answered box showed.
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QString owner;  // the object name of the window that owns the box, if any
        bool topmost = false;
        bool buttonPictures = false;  // whether any of its buttons shows a picture
    };

    // Runs `box` modally and gives the button that answered it. When a next answer is set,
    // the box is not shown: the answer is taken (and cleared) and what the box holds is kept
    // for lastAnswered().
    static QMessageBox::StandardButton exec(QMessageBox& box);

    static void setNextAnswer(QMessageBox::StandardButton answer);
    // The box that the last next answer answered, if any; clears it.
    static std::optional<Shown> takeLastAnswered();

  private:
    static QMessageBox::StandardButton nextAnswer_;
    static std::optional<Shown> lastAnswered_;
};

}  // namespace chromaset
