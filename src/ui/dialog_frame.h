// SPDX-License-Identifier: MIT
// Our own title bar and border on a dialog (a message box, the folder picker), as the main and
// progress windows have: the window manager leaves the dialog undecorated, so that it draws
// no minimise or maximise button on it. openbox, for one, draws both on every dialog whatever
// the dialog's window flags and Motif hints ask; it takes them away only from kinds of window
// that no dialog is (menus, toolbars).
//
// The dialog stays a dialog for the window manager (transient for its owner, modal, its title
// known); its layout moves in by the title bar and the border; a drag on the title bar, once
// the pointer has gone the platform's drag distance with the button held, moves it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace chromaset {

class DialogFrame : public QObject {
    Q_OBJECT

  public:
    // Gives `dialog` the frame, once (a second call gives the one it has). Call it after the
    // dialog's window flags are set and before it is shown; the frame belongs to the dialog.
    static DialogFrame* attach(QWidget& dialog);
    // The frame `dialog` has, if any.
    static DialogFrame* of(const QWidget& dialog);

    // The title bar's place in the dialog.
    QRect titleBarRect() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit DialogFrame(QWidget& dialog);
    // The dialog's window flags with no frame of the window manager's.
    void takeOverFrame();
    // The dialog's contents within the title bar and the border.
    void placeContents();
    void paint();

    QWidget& dialog_;
    // A press on the title bar whose move starts once the pointer has gone the drag distance.
    bool movePending_ = false;
    bool moving_ = false;  // moved by hand: the window system did not take the move over
    QPoint pressedAt_;
    QPoint startPosition_;
};

}  // namespace chromaset
