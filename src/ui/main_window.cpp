// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui/enter_key.h"
#include "ui/twips.h"
#include "ui/window_placement.h"

namespace chromaset {

namespace {

ElidedLabel* makeLabel(QWidget* parent, const char* name, const QString& text,
                       ElidedLabel::Wrap wrap = ElidedLabel::Wrap::Lines) {
    auto* label = new ElidedLabel(text, parent, wrap);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The smallest whole number of pixels that covers the given twips.
int pixelsCovering(float twips) {
    return static_cast<int>(std::ceil(static_cast<double>(twips) / kTwipsPerPixel));
}

// The rule's layout with the window held to at most `width` x `height` twips: the tree and
// the row under it give up what the window lacks.
MainWindowGeometry heldWithin(MainWindowGeometry g, float width, float height) {
    if (const float less = g.windowWidth - width; less > 0) {
        g.windowWidth = width;
        g.tree.width = std::max(0.0F, g.tree.width - less);
        for (TwipsRect* button : {&g.next, &g.cancel, &g.reset}) button->left -= less;
    }
    if (const float less = g.windowHeight - height; less > 0) {
        g.windowHeight = height;
        g.tree.height = std::max(0.0F, g.tree.height - less);
        for (TwipsRect* row : {&g.next, &g.cancel, &g.reset, &g.sizeLabel}) row->top -= less;
    }
    return g;
}

}  // namespace

// Its own title bar and a sizable border: no window manager's menu, minimise, maximise or close.
MainWindow::MainWindow() : FramedWindow(Border::Sizable, Qt::Window) {
    setObjectName(QStringLiteral("frmICCFolder"));
    setWindowTitle(QStringLiteral("Certified Chromaset"));

    // Created in the order in which the window holds them.
    resetButton_ = makeButton(body(), "bReset", QStringLiteral("Reset"));
    cancel_ = makeButton(body(), "Cancel", QStringLiteral("Cancel"));
    next_ = makeButton(body(), "Next", QStringLiteral("Next"));
    tree_ = new ModelTreeView(body());
    certifiedLabel_ = makeLabel(
        body(), "Label3",
        QStringLiteral("Certified ICC Output Profiles are tested to give top-quality results."));
    websiteLabel_ =
        makeLabel(body(), "Label2",
                  QStringLiteral("New Certified profiles are avaliable from our website as "
                                 "they become available. Legacy Profiles for older "
                                 "devices are also avalaible from our website: "
                                 "www.chromaset.example/profiles"));
    // The size and the free space each keep to one line: the free space is on the next.
    sizeLabel_ = makeLabel(body(), "lbSize", QString(), ElidedLabel::Wrap::OneLine);
    instructionLabel_ =
        makeLabel(body(), "Label1",
                  QStringLiteral("Select your printer model to install Certified Profiles."));
    freeSpaceLabel_ = makeLabel(body(), "lbFreeSpace", QString(), ElidedLabel::Wrap::OneLine);

    // Tab follows the layout: the tree, then the buttons from left to right (the creation
    // order, which is the window's own, would put the tree last).
    setTabOrder(tree_, resetButton_);
    setTabOrder(resetButton_, cancel_);
    setTabOrder(cancel_, next_);
    // The keyboard starts where the user starts: on the tree, the first in the Tab order.
    tree_->setFocus(Qt::OtherFocusReason);

    // Label1 takes a second line when its text needs one; the controls under it follow.
    connect(instructionLabel_, &ElidedLabel::textSet, this, &MainWindow::applyGeometry);
    instructionLabel_->installEventFilter(this);
    applyGeometry();

    takeDesignSize();
}

QRect MainWindow::availableArea() const {
    return availableAreaOf(*this);
}

void MainWindow::takeDesignSize() {
    // The design size is the outer size; a window not yet shown has no frame. A screen too
    // small for it gets a window that fits, centred all the same.
    const QSize margins = managerFrameSize();
    const QRect area = availableArea();
    QSize outer(pixelsCovering(layoutMainWindow(kMainWindowDesign).windowWidth),
                twipsToPixels(kMainWindowDesign.windowHeight));
    if (area.isValid()) outer = outer.boundedTo(area.size());
    resize(outer - margins);
    if (area.isValid()) {
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        // Fully on the screen: the title bar above all, which moves the window.
        frame.moveLeft(
            std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(
            std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
        move(frame.topLeft());
    }
}

void MainWindow::setVisible(bool visible) {
    if (visible && !shownBefore_) {
        shownBefore_ = true;
        create();  // gives the frame where the platform knows it before mapping
        takeDesignSize();
    }
    FramedWindow::setVisible(visible);
}

QSize MainWindow::managerFrameSize() const {
    // What a window manager adds around the window; nothing while the window draws its own.
    return frameGeometry().size() - geometry().size();
}

int MainWindow::label1ExtraHeight() const {
    const QRect design = twipsToPixels(kInstructionDesign);
    if (instructionLabel_->linesNeeded(design.width()) < 2) return 0;
    const QFontMetrics metrics = instructionLabel_->fontMetrics();
    return std::max(0, metrics.height() + metrics.lineSpacing() - design.height());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == instructionLabel_ &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        applyGeometry();
    return FramedWindow::eventFilter(watched, event);
}

void MainWindow::applyGeometry() {
    // The labels at the top keep their places, but for Label1's second line, which moves
    // the two under it and the tree's top down; the tree gives up that height.
    const int extra = label1ExtraHeight();
    const QRect label1 = twipsToPixels(kInstructionDesign);
    instructionLabel_->setGeometry(label1.adjusted(0, 0, 0, extra));
    websiteLabel_->setGeometry(twipsToPixels(kWebsiteNoteDesign).translated(0, extra));
    certifiedLabel_->setGeometry(twipsToPixels(kCertifiedNoteDesign).translated(0, extra));
    const QRect tree = twipsToPixels(geometry_.tree);
    tree_->setGeometry(tree.adjusted(0, extra, 0, 0)
                           .normalized()
                           .intersected(QRect(tree.left(), tree.top() + extra, tree.width(),
                                              std::max(0, tree.height() - extra))));
    placeInTwips(next_, geometry_.next);
    placeInTwips(cancel_, geometry_.cancel);
    placeInTwips(resetButton_, geometry_.reset);
    placeInTwips(sizeLabel_, geometry_.sizeLabel);
    // The free-space line: one text line below the size label's first line, as wide as the
    // room up to the Reset button, within the window.
    // A large font for the size label (the Japanese interface's) would push the line out of
    // the window: it then moves up as far as the window's bottom needs.
    const QRect size = sizeLabel_->geometry();
    const int below = size.top() + sizeLabel_->fontMetrics().height();
    const int height = freeSpaceLabel_->fontMetrics().height() + 2;
    const int top = std::max(size.top(), std::min(below, body()->height() - height));
    const int right = resetButton_->geometry().left() - 4;
    freeSpaceLabel_->setGeometry(size.left(), top, std::max(size.width(), right - size.left()),
                                 height);
}

void MainWindow::setSelectionFits(bool fits) {
    // A selection larger than the free space shows in red, with a tool tip that says why.
    for (ElidedLabel* label : {sizeLabel_, freeSpaceLabel_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         fits ? this->palette().color(QPalette::WindowText) : QColor(Qt::red));
        label->setPalette(palette);
        label->setToolTipNote(
            fits ? QString()
                 : QCoreApplication::translate("chromaset",
                                               "The selection is larger than the free space."));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) acts as Cancel: a main window that simply went
    // away would leave the program running with no window to end it.
    event->ignore();
    if (cancel_->isEnabled()) cancel_->click();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape acts as Cancel, as on the progress window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancel_->isEnabled()) cancel_->click();
        return;
    }
    if (enterPressesFocusedButton(this, event)) return;
    FramedWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    FramedWindow::resizeEvent(event);
    const QSize margins = managerFrameSize();
    const QSize outer = event->size() + margins;
    MainWindowGeometry current = geometry_;
    current.windowWidth = pixelsToTwips(outer.width());
    current.windowHeight = pixelsToTwips(outer.height());

    geometry_ = layoutMainWindow(current);
    // The rule's minimum never makes the window larger than its screen: the tree gives up
    // what the screen lacks. A size the user chose stays.
    if (const QRect area = availableArea(); area.isValid()) {
        geometry_ =
            heldWithin(geometry_, std::max(current.windowWidth, pixelsToTwips(area.width())),
                       std::max(current.windowHeight, pixelsToTwips(area.height())));
    }
    applyGeometry();

    // The rule raised the window to its minimum: take that size, which lays it out again.
    if (geometry_.windowWidth != current.windowWidth ||
        geometry_.windowHeight != current.windowHeight) {
        resize(pixelsCovering(geometry_.windowWidth) - margins.width(),
               pixelsCovering(geometry_.windowHeight) - margins.height());
        placeBody();
        applyGeometry();
    }
}

}  // namespace chromaset
