// frmMessage, the cancel confirmation: a borderless window with the question and the Yes and
// No buttons, kept out of the task bar.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace chromaset {

class ConfirmationWindow : public QWidget {
    Q_OBJECT

  public:
    ConfirmationWindow();

    QLabel* question() const { return labelMessage_; }
    QPushButton* yesButton() const { return commandYes_; }
    QPushButton* noButton() const { return commandContinue_; }

    // Centres the window on the owner's frame, or on the screen when there is no owner.
    void centreOn(const QWidget* owner);

  private:
    QLabel* labelMessage_;
    QPushButton* commandContinue_;
    QPushButton* commandYes_;
};

}  // namespace chromaset
