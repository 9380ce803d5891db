#include "ui/progress_window.h"

#include <QCloseEvent>
#include <algorithm>
#include <cmath>

#include "ui/twips.h"

namespace chromaset {

namespace {

int toBarUnits(double value) {
    if (!std::isfinite(value)) return 0;
    const double limit = 2147483647.0;
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

}  // namespace

ProgressWindow::ProgressWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmProgressBar"));
    setWindowTitle(QStringLiteral("ICC and Density Profiles installer"));

    lblProgressBar_ = new QLabel(QStringLiteral("file path "), this);
    lblProgressBar_->setObjectName(QStringLiteral("lblProgressBar"));
    placeInTwips(lblProgressBar_, {360, 240, 6975, 255});

    lblPercent_ = new QLabel(QStringLiteral("0%"), this);
    lblPercent_->setObjectName(QStringLiteral("lblPercent"));
    placeInTwips(lblPercent_, {3240, 840, 1335, 255});

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setTextVisible(false);
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    placeInTwips(progressBar1_, {240, 1200, 7335, 255});

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setAutoDefault(false);
    placeInTwips(cancelButton_, {6480, 1680, 1095, 375});

    // A fixed border: the design size is the window's size.
    setFixedSize(twipsToPixels(7770), twipsToPixels(2280));
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    cancelButton_->click();
}

void ProgressWindow::setRange(double maximum) {
    progressBar1_->setRange(0, std::max(0, toBarUnits(maximum)));
}

void ProgressWindow::setValue(double value) {
    progressBar1_->setValue(std::clamp(toBarUnits(value), 0, progressBar1_->maximum()));
}

}  // namespace chromaset
