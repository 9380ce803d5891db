// SPDX-License-Identifier: MIT
// A top-level window that draws its own title bar and border in place of the window
// manager's, so that no window manager can add buttons the window does not have: a title bar
// with the window's title and nothing else, dragged to move the window, and a border that,
// when the window is sizable, is dragged to resize it. Window managers differ in what they
// honour of a window's wishes (openbox draws close, minimise and a window menu on every
// window with a title bar); a window without the manager's frame looks the same under all.
//
// The controls go on body(), which fills the window inside the title bar and the border. The
// window's size is its outer size; the body is that less frameMargins().
#pragma once

#include <QMargins>
#include <QWidget>

namespace chromaset {

class FramedWindow : public QWidget {
    Q_OBJECT

  public:
    enum class Border { Fixed, Sizable };

    // `type` is the kind of top-level window (Qt::Window, Qt::Dialog, ...).
    FramedWindow(Border border, Qt::WindowType type);

    QWidget* body() const { return body_; }
    // The room the title bar and the border take on each side of the body.
    QMargins frameMargins() const;
    // The title bar's place in the window.
    QRect titleBarRect() const;
    // A fixed outer size that gives the body `bodySize`.
    void setFixedBodySize(const QSize& bodySize);
    // The outer size that gives the body `bodySize`.
    QSize outerSizeFor(const QSize& bodySize) const;

  protected:
    // Fits the body to the window's present size. A resize made while the window handles
    // its own first resize event gets no event of its own: call this after it.
    void placeBody();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Hands a move or a resize to the window system; false when it cannot take it (then the
    // window follows the mouse itself). Tests put a window system of their own here.
    virtual bool startWindowSystemMove();
    virtual bool startWindowSystemResize(Qt::Edges edges);

  private:
    int borderWidth() const;
    int titleBarHeight() const;
    // The edges of the window a point in the border grabs; none outside it or when fixed.
    Qt::Edges edgesAt(const QPoint& point) const;
    void showCursorFor(Qt::Edges edges);

    Border border_;
    QWidget* body_;
    // A drag the window system did not take over: moved or resized by hand.
    Qt::Edges dragEdges_;
    bool dragging_ = false;
    // A press on the title bar whose move starts once the pointer has gone the drag
    // distance with the button held.
    bool movePending_ = false;
    QPoint dragStart_;
    QRect dragGeometry_;
    // Whether the title bar was last drawn as the active window's.
    bool paintedActive_ = false;
};

}  // namespace chromaset
