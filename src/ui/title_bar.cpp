// SPDX-License-Identifier: MIT
#include "ui/title_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

namespace chromaset {
namespace {

// Builds one style option from the window's present state and gives it to the window's style, both
// to measure the title bar and to draw it, so the two answers rest on the same inputs. Activity is
// asked afresh at each call, so the look follows the window only when it is painted again.
QStyleOptionTitleBar titleBarOption(const QWidget& window, const QRect& rect) {
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    // A title bar is the system's: it keeps the application's font whatever the window's.
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.rect = rect;
    option.text = window.windowTitle();
    option.subControls = QStyle::SC_TitleBarLabel;
    option.activeSubControls = QStyle::SC_None;
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
    const bool active = window.isActiveWindow();
    option.titleBarState = active ? QStyle::State_Active : QStyle::State_None;
    // `initFrom` has already filled these from the widget; both are set again so that state,
    // palette group and titleBarState agree.
    if (active) {
        option.state |= QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Active);
    } else {
        option.state &= ~QStyle::State_Active;
        option.palette.setCurrentColorGroup(QPalette::Inactive);
    }
    return option;
}

}  // namespace

int titleBarHeight(const QWidget& window) {
    const QStyleOptionTitleBar option = titleBarOption(window, QRect());
    const int styled = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
    // With a font height of 17 and a style answer of 20, the result is 23.
    return std::max(styled, QFontMetrics(QApplication::font()).height() + 6);
}

void paintTitleBar(QPainter& painter, const QWidget& window, const QRect& rect) {
    const QStyleOptionTitleBar title = titleBarOption(window, rect);
    painter.setFont(QApplication::font());
    window.style()->drawComplexControl(QStyle::CC_TitleBar, &title, &painter, &window);
}

}  // namespace chromaset
