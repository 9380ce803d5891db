// SPDX-License-Identifier: MIT
// frmProgressBar, the progress window: the folder or file being copied, the percentage, the
// bar and a Cancel button. The core sets the texts and the bar; the window only shows them.
// The window manager's close (Alt+F4) and the Escape key act as the Cancel button: the
// window stays and the confirmation opens. The window draws its own title bar, so that no
// window manager adds close, minimise or maximise buttons; the label of the folder or file
// being copied elides a long path in the middle, the whole path in its tooltip.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "ui/elided_label.h"
#include "ui/framed_window.h"

namespace chromaset {

class ProgressWindow : public FramedWindow {
    Q_OBJECT

  public:
    ProgressWindow();

    ElidedLabel* pathLabel() const { return pathLabel_; }
    QLabel* percentLabel() const { return percentLabel_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // The core holds the range and the value as reals; the bar counts whole files.
    void setRange(double maximum);
    void setValue(double value);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    ElidedLabel* pathLabel_;
    QLabel* percentLabel_;
    QProgressBar* bar_;
    QPushButton* cancelButton_;
};

}  // namespace chromaset
