// SPDX-License-Identifier: MIT
#include "ui/elided_label.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <vector>

namespace chromaset {

namespace {

const QChar kEllipsis(0x2026);

// How a wrapped text lays out in `width`: its number of lines and its widest line. The
// layout is the one a label draws with: word wrap, a line feed starting a new line.
struct Wrapped {
    int lines = 0;
    qreal widest = 0;
};

Wrapped wrap(const QString& text, const QFont& font, int width) {
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    Wrapped result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        result.widest = std::max(result.widest, line.naturalTextWidth());
        ++result.lines;
    }
    layout.endLayout();
    return result;
}

// Where one character a reader sees ends and the next begins.
std::vector<int> graphemeBoundaries(const QString& text) {
    std::vector<int> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int at = 0; at >= 0; at = static_cast<int>(finder.toNextBoundary())) {
        bounds.push_back(at);
        if (at >= text.size()) break;
    }
    if (bounds.empty() || bounds.back() != text.size()) bounds.push_back(text.size());
    return bounds;
}

// The text with all but `kept` of its characters taken out of the middle, for "…". Blanks
// next to the "…" go with the middle, so that it never starts or ends a line on its own.
QString keepEnds(const QString& text, const std::vector<int>& bounds, int kept) {
    const int count = static_cast<int>(bounds.size()) - 1;
    const int head = (kept + 1) / 2;
    const int tail = kept - head;
    int startEnd = bounds[head];
    while (startEnd > 0 && text[startEnd - 1].isSpace()) --startEnd;
    int endStart = bounds[count - tail];
    while (endStart < text.size() && text[endStart].isSpace()) ++endStart;
    return text.left(startEnd) + kEllipsis + text.mid(endStart);
}

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, Wrap wrap)
    : QLabel(parent), wrap_(wrap) {
    setWordWrap(wrap_ == Wrap::Lines);
    if (wrap_ == Wrap::Lines) setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label never asks for more room than it has: the elision fits the text to it.
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    fullText_ = text;
    elide();
    emit textSet();
}

int ElidedLabel::linesNeeded(int width) const {
    if (wrap_ == Wrap::OneLine) return 1;
    return std::max(1, wrap(fullText_, font(), width).lines);
}

void ElidedLabel::setToolTipNote(const QString& note) {
    note_ = note;
    updateToolTip();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

QString ElidedLabel::elidedToFit(int width) const {
    const QFontMetrics metrics = fontMetrics();
    if (wrap_ == Wrap::OneLine) return metrics.elidedText(fullText_, Qt::ElideMiddle, width);

    const int height = contentsRect().height() - 2 * margin();
    const int lines =
        std::max(1, (height + metrics.leading()) / std::max(1, metrics.lineSpacing()));
    const auto fits = [&](const QString& text) {
        const Wrapped laid = wrap(text, font(), width);
        return laid.lines <= lines && laid.widest <= width;
    };
    if (fits(fullText_)) return fullText_;

    // The most characters, kept half from the start and half from the end, that still fit.
    const std::vector<int> bounds = graphemeBoundaries(fullText_);
    int low = 0, high = static_cast<int>(bounds.size()) - 2;
    while (low < high) {
        const int kept = (low + high + 1) / 2;
        if (fits(keepEnds(fullText_, bounds, kept))) {
            low = kept;
        } else {
            high = kept - 1;
        }
    }
    return keepEnds(fullText_, bounds, low);
}

void ElidedLabel::elide() {
    const int room = contentsRect().width() - 2 * margin() - (indent() > 0 ? indent() : 0);
    const QString shown = elidedToFit(std::max(room, 0));
    if (shown != QLabel::text()) QLabel::setText(shown);
    setAccessibleName(shown == fullText_ ? QString() : fullText_);
    updateToolTip();
}

void ElidedLabel::updateToolTip() {
    QString tip = isElided() ? fullText_ : QString();
    if (!note_.isEmpty()) tip = tip.isEmpty() ? note_ : tip + QLatin1Char('\n') + note_;
    const QString before = toolTip();
    if (tip == before) return;
    setToolTip(tip);
    // A tooltip of this label that is up shows the new text at once: the label of the file
    // being copied changes under a resting pointer, and its tooltip would name an earlier file.
    if (!before.isEmpty() && QToolTip::isVisible() && QToolTip::text() == before) {
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(QCursor::pos(), tip, this);
        }
    }
}

}  // namespace chromaset
