// SPDX-License-Identifier: MIT
#include "ui/dialog_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/title_bar.h"

namespace chromaset {
namespace {

constexpr int kBorder = 1;
const char* const kFrameName = "dialogFrame";

}  // namespace

DialogFrame::DialogFrame(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
    setObjectName(QString::fromLatin1(kFrameName));
    takeOverFrame();
    placeContents();
    dialog_.installEventFilter(this);
}

DialogFrame* DialogFrame::attach(QWidget& dialog) {
    if (DialogFrame* frame = of(dialog)) return frame;
    return new DialogFrame(dialog);
}

DialogFrame* DialogFrame::of(const QWidget& dialog) {
    return dialog.findChild<DialogFrame*>(QString::fromLatin1(kFrameName),
                                          Qt::FindDirectChildrenOnly);
}

void DialogFrame::takeOverFrame() {
    // Qt puts the window manager's frame back on a window that asks for any of its buttons,
    // the close button and the window menu included: those go, the title and type stay.
    Qt::WindowFlags flags = dialog_.windowFlags();
    flags &= ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
               Qt::WindowContextHelpButtonHint);
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::FramelessWindowHint;
    if (flags != dialog_.windowFlags()) dialog_.setWindowFlags(flags);
}

QRect DialogFrame::titleBarRect() const {
    return {kBorder, kBorder, dialog_.width() - 2 * kBorder, titleBarHeight(dialog_)};
}

void DialogFrame::placeContents() {
    dialog_.setContentsMargins(kBorder, kBorder + titleBarHeight(dialog_), kBorder, kBorder);
}

void DialogFrame::paint() {
    QPainter painter(&dialog_);
    paintTitleBar(painter, dialog_, titleBarRect());
    // The outer line in the palette's mid colour, as on the framed windows.
    painter.setPen(dialog_.palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(dialog_.rect().adjusted(0, 0, -1, -1));
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &dialog_) return false;
    switch (event->type()) {
        case QEvent::Paint:
            // The dialog paints nothing of its own there; its children lie inside the margins.
            paint();
            return false;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowTitleChange:
        case QEvent::PaletteChange:
            dialog_.update(titleBarRect());
            return false;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            placeContents();
            dialog_.update();
            return false;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton ||
                !titleBarRect().contains(mouse->position().toPoint()))
                return false;
            // A press alone moves nothing: a window manager that took the move over on the
            // press of a quick click would go on moving the dialog after the button is let go.
            movePending_ = true;
            pressedAt_ = mouse->globalPosition().toPoint();
            startPosition_ = dialog_.pos();
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            if (movePending_) {
                if (!(mouse->buttons() & Qt::LeftButton)) {
                    movePending_ = false;  // the release went elsewhere
                    return false;
                }
                if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
                    return true;
                movePending_ = false;
                QWindow* native = dialog_.windowHandle();
                if (native && native->startSystemMove()) return true;
                moving_ = true;
            }
            if (!moving_) return false;
            dialog_.move(startPosition_ + (at - pressedAt_));
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!movePending_ && !moving_) return false;
            movePending_ = false;
            moving_ = false;
            return true;
        default:
            return false;
    }
}

}  // namespace chromaset
