// SPDX-License-Identifier: MIT
#include "ui/message_box.h"

#include <QAbstractButton>

#include "ui/dialog_frame.h"

namespace chromaset {

// Answers a message box from a preset answer when there is one, else runs it modally. The preset
// is static, so it waits for whichever box comes next; NoButton means none is set.
QMessageBox::StandardButton MessageBox::nextAnswer_ = QMessageBox::NoButton;
std::optional<MessageBox::Shown> MessageBox::lastAnswered_;

QMessageBox::StandardButton MessageBox::exec(QMessageBox& box) {
    if (nextAnswer_ != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = nextAnswer_;
        // An answer serves one box; left set, it would answer the following ones too.
        nextAnswer_ = QMessageBox::NoButton;
        lastAnswered_ = Shown{box.windowTitle(),
                              box.text(),
                              box.icon(),
                              static_cast<int>(box.buttons().size()),
                              box.parentWidget() ? box.parentWidget()->objectName() : QString(),
                              box.windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        for (const QAbstractButton* button : box.buttons()) {
            if (!button->icon().isNull()) lastAnswered_->buttonPictures = true;
        }
        return answer;
    }
    // Undecorated by the window manager, with a title bar of its own: no minimise or maximise.
    DialogFrame::attach(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // No clicked button gives NoButton, and so does a custom button, which has no standard value.
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    nextAnswer_ = answer;
}

std::optional<MessageBox::Shown> MessageBox::takeLastAnswered() {
    std::optional<Shown> shown = std::move(lastAnswered_);
    // Moving from an optional leaves it engaged, so without the reset a second call would return a
    // hollow record.
    lastAnswered_.reset();
    return shown;
}

}  // namespace chromaset
