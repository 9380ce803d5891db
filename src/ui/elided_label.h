// A one-line label that shows a text too long for its width elided in the middle ("…"),
// whole words and the file name at the end still in sight, with the whole text as its
// tooltip. The text is elided again whenever the label's width or font changes.
//
// setText and text hide QLabel's: call them through this type. text() is the whole text.
#pragma once

#include <QLabel>
#include <QString>

namespace chromaset {

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return fullText_; }
    // What the label shows now.
    QString shownText() const { return QLabel::text(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();

    QString fullText_;
};

}  // namespace chromaset
