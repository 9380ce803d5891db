// frmProgressBar, the progress window: the folder or file being copied, the percentage, the
// bar and a Cancel button. The core sets the texts and the bar; the window only shows them.
// The window manager's close (the title bar's button, Alt+F4) acts as the Cancel button: the
// window stays and the confirmation opens.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace chromaset {

class ProgressWindow : public QWidget {
    Q_OBJECT

  public:
    ProgressWindow();

    QLabel* pathLabel() const { return lblProgressBar_; }
    QLabel* percentLabel() const { return lblPercent_; }
    QProgressBar* bar() const { return progressBar1_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // The core holds the range and the value as reals; the bar counts whole files.
    void setRange(double maximum);
    void setValue(double value);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* lblProgressBar_;
    QLabel* lblPercent_;
    QProgressBar* progressBar1_;
    QPushButton* cancelButton_;
};

}  // namespace chromaset
