// SPDX-License-Identifier: MIT
// A label that shows a text too long for its room elided in the middle ("…"), the beginning
// and the end still in sight, with the whole text as its tooltip; never a text cut off at the
// label's edge. A one-line label elides within its width; a wrapping label wraps at word
// boundaries into as many lines as its height holds (at least one) and elides what is left.
// The text is elided again whenever the label's size or font changes.
//
// setText and text hide QLabel's: call them through this type. text() is the whole text.
#pragma once

#include <QLabel>
#include <QString>

namespace chromaset {

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    enum class Wrap { OneLine, Lines };

    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr, Wrap wrap = Wrap::OneLine);

    void setText(const QString& text);
    QString text() const { return fullText_; }
    // What the label shows now.
    QString shownText() const { return QLabel::text(); }
    bool isElided() const { return shownText() != fullText_; }
    // A tooltip of the label's own, shown whatever the elision; the whole text of an elided
    // label comes first.
    void setToolTipNote(const QString& note);
    // The lines the whole text takes, wrapped at word boundaries into `width` pixels (1 for
    // a one-line label).
    int linesNeeded(int width) const;

  signals:
    // setText was called: the text the label shows may need other room.
    void textSet();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();
    QString elidedToFit(int width) const;
    void updateToolTip();

    QString fullText_;
    QString note_;
    Wrap wrap_;
};

}  // namespace chromaset
