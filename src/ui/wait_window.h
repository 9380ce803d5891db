// SPDX-License-Identifier: MIT
// waiticcCopy, the wait window. No step shows it; it exists with its texts so that a font can
// be set on it like on the other windows.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace chromaset {

class WaitWindow : public QDialog {
    Q_OBJECT

  public:
    WaitWindow();

    QLabel* loadingLabel() const { return loadingLabel_; }
    QLabel* copyingLabel() const { return copyingLabel_; }
    QPushButton* cancelButton() const { return cancelButton_; }

  private:
    QLabel* loadingLabel_;
    QLabel* copyingLabel_;
    QPushButton* cancelButton_;
};

}  // namespace chromaset
