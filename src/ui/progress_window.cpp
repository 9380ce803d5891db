// SPDX-License-Identifier: MIT
#include "ui/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "ui/enter_key.h"
#include "ui/focus_frame.h"
#include "ui/twips.h"

namespace chromaset {

namespace {

// Rounds to the nearest whole unit, halves away from zero: 2.5 gives 3. NaN and the infinities
// give 0.
int toBarUnits(double value) {
    if (!std::isfinite(value)) return 0;
    // Clamping comes before the rounding, so that the result always fits an int: 3e9 gives
    // 2147483647.
    const double limit = 2147483647.0;
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

}  // namespace

// Its own title bar and nothing else: no window manager's close, minimise or maximise button.
ProgressWindow::ProgressWindow() : FramedWindow(Border::Fixed, Qt::Dialog) {
    setObjectName(QStringLiteral("frmProgressBar"));
    setWindowTitle(QStringLiteral("ICC and Density Profiles installer"));

    pathLabel_ = new ElidedLabel(QStringLiteral("file path "), body());
    pathLabel_->setObjectName(QStringLiteral("lblProgressBar"));
    placeInTwips(pathLabel_, {360, 240, 6975, 255});

    percentLabel_ = new QLabel(QStringLiteral("0%"), body());
    percentLabel_->setObjectName(QStringLiteral("lblPercent"));
    placeInTwips(percentLabel_, {3240, 840, 1335, 255});

    bar_ = new QProgressBar(body());
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    placeInTwips(bar_, {240, 1200, 7335, 255});

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), body());
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    placeInTwips(cancelButton_, {6480, 1680, 1095, 375});
    // The one control that takes the keyboard: Space presses it, Escape acts as it.
    setFocusProxy(cancelButton_);

    // A fixed border; the design size is the room the controls have.
    setFixedBodySize({twipsToPixels(7770), twipsToPixels(2280)});
}

// Refusing the event keeps the window open. click() emits the same clicked signal as a press of
// the button, so the front end's one connection serves both.
void ProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    cancelButton_->click();
}

void ProgressWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event comes on losing activation as well as on gaining it; only the gain counts here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) showFocusFrame(this);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier held is not a cancel and goes on to the handlers below.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelButton_->click();
        return;
    }
    if (enterPressesFocusedButton(this, event)) return;
    FramedWindow::keyPressEvent(event);
}

// A negative or NaN maximum becomes 0, and with a range of 0 to 0 Qt shows a busy indicator.
void ProgressWindow::setRange(double maximum) {
    bar_->setRange(0, std::max(0, toBarUnits(maximum)));
}

void ProgressWindow::setValue(double value) {
    // QProgressBar ignores a value outside its range, so 120 of 100 is shown as 100. Set the range
    // first: 250 given while the maximum is still 100 stays at 100.
    bar_->setValue(std::clamp(toBarUnits(value), 0, bar_->maximum()));
}

}  // namespace chromaset
