// SPDX-License-Identifier: MIT
// frmICCFolder, the main window: three lines of text at the top, the model tree, the size
// label (with the destination's free space under it) and the Reset, Cancel and Next buttons
// along the bottom. Controls sit at absolute places; on every resize the core's layout rule
// puts the tree and the bottom row again. A text too long for its label is elided in the
// middle, the whole text in the label's tooltip. The window manager's close acts as Cancel.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "core/ui/main_window_layout.h"
#include "ui/elided_label.h"
#include "ui/framed_window.h"
#include "ui/tree/tree_view.h"

namespace chromaset {

class MainWindow : public FramedWindow {
    Q_OBJECT

  public:
    MainWindow();

    QPushButton* resetButton() const { return resetButton_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* nextButton() const { return next_; }
    ModelTreeView* tree() const { return tree_; }
    ElidedLabel* instructionLabel() const { return instructionLabel_; }
    ElidedLabel* websiteLabel() const { return websiteLabel_; }
    ElidedLabel* certifiedLabel() const { return certifiedLabel_; }
    ElidedLabel* sizeLabel() const { return sizeLabel_; }
    // The free space of the destination, on a line under the size label's text.
    ElidedLabel* freeSpaceLabel() const { return freeSpaceLabel_; }
    // Marks the size label (and the free-space line) when the selection does not fit.
    void setSelectionFits(bool fits);

    // The geometry in twips that the last layout gave.
    const MainWindowGeometry& geometryInTwips() const { return geometry_; }

    // On the first showing the window takes its design outer size, centred on the screen,
    // now that its frame is known.
    void setVisible(bool visible) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The available geometry of the screen the window is on.
    QRect availableArea() const;
    // The room Label1 needs beyond its design height: a second line when its text needs one.
    int label1ExtraHeight() const;
    // What the window manager adds around the window.
    QSize managerFrameSize() const;
    void applyGeometry();
    void takeDesignSize();

    QPushButton* resetButton_;
    QPushButton* cancel_;
    QPushButton* next_;
    ModelTreeView* tree_;
    ElidedLabel* certifiedLabel_;
    ElidedLabel* websiteLabel_;
    ElidedLabel* sizeLabel_;
    ElidedLabel* instructionLabel_;
    ElidedLabel* freeSpaceLabel_;
    MainWindowGeometry geometry_ = kMainWindowDesign;
    bool shownBefore_ = false;
};

}  // namespace chromaset
