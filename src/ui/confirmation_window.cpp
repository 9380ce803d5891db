#include "ui/confirmation_window.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/twips.h"

namespace chromaset {

ConfirmationWindow::ConfirmationWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Certified Chromaset"));

    labelMessage_ = new QLabel(QStringLiteral("Are you realy want to cancel?"), this);
    labelMessage_->setObjectName(QStringLiteral("LabelMessage"));
    labelMessage_->setWordWrap(true);
    placeInTwips(labelMessage_, {720, 360, 3615, 495});

    commandContinue_ = new QPushButton(QStringLiteral("No"), this);
    commandContinue_->setObjectName(QStringLiteral("CommandContinue"));
    commandContinue_->setAutoDefault(false);
    placeInTwips(commandContinue_, {1800, 1080, 1215, 375});

    commandYes_ = new QPushButton(QStringLiteral("Yes"), this);
    commandYes_->setObjectName(QStringLiteral("CommandYes"));
    commandYes_->setAutoDefault(false);
    placeInTwips(commandYes_, {3120, 1080, 1215, 375});

    setFixedSize(twipsToPixels(5115), twipsToPixels(1605));
}

void ConfirmationWindow::centreOn(const QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

}  // namespace chromaset
