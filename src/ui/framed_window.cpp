// SPDX-License-Identifier: MIT
#include "ui/framed_window.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWindow>
#include <algorithm>

#include "ui/title_bar.h"

namespace chromaset {

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal) return Qt::SizeHorCursor;
    if (vertical) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

FramedWindow::FramedWindow(Border border, Qt::WindowType type)
    : QWidget(nullptr, type | Qt::FramelessWindowHint), border_(border), body_(new QWidget(this)) {
    body_->setObjectName(QStringLiteral("body"));
    // The body and its controls keep the arrow whatever the border last showed.
    body_->setCursor(Qt::ArrowCursor);
    setMouseTracking(border_ == Border::Sizable);
    placeBody();
}

void FramedWindow::placeBody() {
    body_->setGeometry(rect() - frameMargins());
}

int FramedWindow::borderWidth() const {
    if (border_ == Border::Fixed) return 1;
    // Wide enough to take hold of.
    return std::max(4, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this));
}

int FramedWindow::titleBarHeight() const {
    return chromaset::titleBarHeight(*this);
}

QMargins FramedWindow::frameMargins() const {
    const int b = borderWidth();
    return {b, b + titleBarHeight(), b, b};
}

QRect FramedWindow::titleBarRect() const {
    const int b = borderWidth();
    return {b, b, width() - 2 * b, titleBarHeight()};
}

QSize FramedWindow::outerSizeFor(const QSize& bodySize) const {
    const QMargins m = frameMargins();
    return bodySize + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FramedWindow::setFixedBodySize(const QSize& bodySize) {
    setFixedSize(outerSizeFor(bodySize));
}

bool FramedWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

void FramedWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A window that became active before it was first shown gets no activation event: a
    // paint of part of the body finds the title bar drawn in the other state.
    const bool active = isActiveWindow();
    if (active != paintedActive_ && !event->region().contains(titleBarRect())) update();
    paintedActive_ = active;
    QPainter painter(this);
    paintTitleBar(painter, *this, titleBarRect());

    if (border_ == Border::Sizable) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = rect();
        frame.lineWidth = borderWidth();
        frame.midLineWidth = 0;
        if (isActiveWindow()) frame.state |= QStyle::State_Active;
        style()->drawPrimitive(QStyle::PE_FrameWindow, &frame, &painter, this);
    }
    // The outer line in the palette's mid colour, as on the frameless confirmation.
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FramedWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBody();
}

void FramedWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // The title bar's height follows the font; a fixed window keeps its body's size.
            if (minimumSize() == maximumSize()) setFixedBodySize(body_->size());
            placeBody();
            update();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::ActivationChange:
        case QEvent::PaletteChange:
            update(titleBarRect());
            update();
            break;
        default:
            break;
    }
}

Qt::Edges FramedWindow::edgesAt(const QPoint& point) const {
    Qt::Edges edges;
    if (border_ != Border::Sizable || isMaximized() || isFullScreen()) return edges;
    // Corners take a little more than the border, as a window manager's do.
    const int b = borderWidth();
    const int corner = b + titleBarHeight() / 2;
    const bool left = point.x() < b, right = point.x() >= width() - b;
    const bool top = point.y() < b, bottom = point.y() >= height() - b;
    if (left || right || top || bottom) {
        const bool onTopOrBottom = top || bottom, onLeftOrRight = left || right;
        if (left || (onTopOrBottom && point.x() < corner)) edges |= Qt::LeftEdge;
        if (right || (onTopOrBottom && point.x() >= width() - corner)) edges |= Qt::RightEdge;
        if (top || (onLeftOrRight && point.y() < corner)) edges |= Qt::TopEdge;
        if (bottom || (onLeftOrRight && point.y() >= height() - corner)) edges |= Qt::BottomEdge;
    }
    return edges;
}

void FramedWindow::showCursorFor(Qt::Edges edges) {
    if (edges) {
        setCursor(cursorFor(edges));
    } else {
        unsetCursor();
    }
}

void FramedWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const Qt::Edges edges = edgesAt(at);
    const bool inTitleBar = !edges && titleBarRect().contains(at);
    if (!edges && !inTitleBar) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    dragStart_ = event->globalPosition().toPoint();
    dragGeometry_ = geometry();
    if (inTitleBar) {
        // A press alone moves nothing: a window manager that took over the move on the press
        // of a quick click would keep moving the window after the button is let go, with no
        // button held, until the next click.
        movePending_ = true;
        return;
    }
    // The window system resizes best (it knows the screens, snapping, the keyboard); where
    // it cannot, the window follows the mouse itself.
    if (startWindowSystemResize(edges)) return;
    dragging_ = true;
    dragEdges_ = edges;
}

bool FramedWindow::startWindowSystemMove() {
    QWindow* native = windowHandle();
    return native && native->startSystemMove();
}

bool FramedWindow::startWindowSystemResize(Qt::Edges edges) {
    QWindow* native = windowHandle();
    return native && native->startSystemResize(edges);
}

void FramedWindow::mouseMoveEvent(QMouseEvent* event) {
    if (movePending_) {
        if (!(event->buttons() & Qt::LeftButton)) {
            movePending_ = false;  // the release went elsewhere
        } else if ((event->globalPosition().toPoint() - dragStart_).manhattanLength() >=
                   QApplication::startDragDistance()) {
            movePending_ = false;
            if (startWindowSystemMove()) return;
            dragging_ = true;
            dragEdges_ = {};
        } else {
            return;
        }
    }
    if (!dragging_) {
        if (!(event->buttons() & Qt::LeftButton))
            showCursorFor(edgesAt(event->position().toPoint()));
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - dragStart_;
    if (!dragEdges_) {
        move(dragGeometry_.topLeft() + delta);
        return;
    }
    QRect g = dragGeometry_;
    if (dragEdges_ & Qt::LeftEdge) g.setLeft(g.left() + delta.x());
    if (dragEdges_ & Qt::RightEdge) g.setRight(g.right() + delta.x());
    if (dragEdges_ & Qt::TopEdge) g.setTop(g.top() + delta.y());
    if (dragEdges_ & Qt::BottomEdge) g.setBottom(g.bottom() + delta.y());
    // A side held at its limit stays where it is; the opposite side is the one that was let go.
    const QSize size =
        g.size().expandedTo(minimumSize()).boundedTo(maximumSize()).expandedTo({1, 1});
    if (dragEdges_ & Qt::LeftEdge) {
        g.setLeft(g.right() - size.width() + 1);
    } else {
        g.setWidth(size.width());
    }
    if (dragEdges_ & Qt::TopEdge) {
        g.setTop(g.bottom() - size.height() + 1);
    } else {
        g.setHeight(size.height());
    }
    setGeometry(g);
}

void FramedWindow::mouseReleaseEvent(QMouseEvent* event) {
    if ((dragging_ || movePending_) && event->button() == Qt::LeftButton) {
        dragging_ = false;
        movePending_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FramedWindow::leaveEvent(QEvent* event) {
    if (!dragging_ && !movePending_) unsetCursor();
    QWidget::leaveEvent(event);
}

}  // namespace chromaset
