#include "ui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui/enter_key.h"
#include "ui/twips.h"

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

}  // namespace

// Its own title bar and a sizable border: no window manager's menu, minimise, maximise or close.
MainWindow::MainWindow() : FramedWindow(Border::Sizable, Qt::Window) {
    setObjectName(QStringLiteral("frmICCFolder"));
    setWindowTitle(QStringLiteral("Certified Chromaset"));

    // Created in the order in which the window holds them.
    bReset_ = makeButton(body(), "bReset", QStringLiteral("Reset"));
    cancel_ = makeButton(body(), "Cancel", QStringLiteral("Cancel"));
    next_ = makeButton(body(), "Next", QStringLiteral("Next"));
    tree_ = new TreeView1(body());
    label3_ = makeLabel(
        body(), "Label3",
        QStringLiteral("Certified ICC Output Profiles are tested to give top-quality results."));
    label2_ = makeLabel(body(), "Label2",
                        QStringLiteral("New Certified profiles are avaliable from our website as "
                                       "they become available. Legacy Profiles for older "
                                       "devices are also avalaible from our website: "
                                       "www.chromaset.example/profiles"));
    // The size and the free space each keep to one line: the free space is on the next.
    lbSize_ = makeLabel(body(), "lbSize", QString(), ElidedLabel::Wrap::OneLine);
    label1_ = makeLabel(body(), "Label1",
                        QStringLiteral("Select your printer model to install Certified Profiles."));
    lbFreeSpace_ = makeLabel(body(), "lbFreeSpace", QString(), ElidedLabel::Wrap::OneLine);

    // Tab follows the layout: the tree, then the buttons from left to right (the creation
    // order, which is the window's own, would put the tree last).
    setTabOrder(tree_, bReset_);
    setTabOrder(bReset_, cancel_);
    setTabOrder(cancel_, next_);
    // The keyboard starts where the user starts: on the tree, the first in the Tab order.
    tree_->setFocus(Qt::OtherFocusReason);

    placeInTwips(label1_, kLabel1Design);
    placeInTwips(label2_, kLabel2Design);
    placeInTwips(label3_, kLabel3Design);
    applyGeometry();

    takeDesignSize();
}

void MainWindow::takeDesignSize() {
    // The design size is the outer size; a window not yet shown has no frame.
    const QSize margins = managerFrameSize();
    resize(twipsToPixels(kMainWindowDesign.windowWidth) - margins.width(),
           twipsToPixels(kMainWindowDesign.windowHeight) - margins.height());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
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

void MainWindow::applyGeometry() {
    placeInTwips(tree_, geometry_.tree);
    placeInTwips(next_, geometry_.next);
    placeInTwips(cancel_, geometry_.cancel);
    placeInTwips(bReset_, geometry_.reset);
    placeInTwips(lbSize_, geometry_.sizeLabel);
    // The free-space line: one text line below the size label's first line, as wide as the
    // room up to the Reset button, within the window.
    // A large font for the size label (the Japanese interface's) would push the line out of
    // the window: it then moves up as far as the window's bottom needs.
    const QRect size = lbSize_->geometry();
    const int below = size.top() + lbSize_->fontMetrics().height();
    const int height = lbFreeSpace_->fontMetrics().height() + 2;
    const int top = std::max(size.top(), std::min(below, body()->height() - height));
    const int right = bReset_->geometry().left() - 4;
    lbFreeSpace_->setGeometry(size.left(), top, std::max(size.width(), right - size.left()),
                              height);
}

void MainWindow::setSelectionFits(bool fits) {
    // A selection larger than the free space shows in red, with a tool tip that says why.
    for (ElidedLabel* label : {lbSize_, lbFreeSpace_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         fits ? this->palette().color(QPalette::WindowText) : QColor(Qt::red));
        label->setPalette(palette);
        label->setToolTipNote(
            fits ? QString() : QStringLiteral("The selection is larger than the free space."));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) acts as Cancel: a main window that simply went
    // away would leave the program running with no window to end it.
    event->ignore();
    if (cancel_->isEnabled()) cancel_->click();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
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
