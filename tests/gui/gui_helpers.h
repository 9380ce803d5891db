// What the GUI tests share: a UiEvents that counts calls and runs a test's handlers, waiting
// for a window state, clicks posted to run inside an event loop, and answering message boxes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/ui/ui_events.h"

namespace chromaset::test {

class FakeEvents : public UiEvents {
  public:
    int mainCancel = 0;
    int next = 0;
    int progressCancel = 0;
    int yes = 0;
    int no = 0;
    std::function<void()> onMainCancel, onNext, onProgressCancel, onYes, onNo;

    void mainCancelClicked() override { run(mainCancel, onMainCancel); }
    void nextClicked() override { run(next, onNext); }
    void progressCancelClicked() override { run(progressCancel, onProgressCancel); }
    void confirmYesClicked() override { run(yes, onYes); }
    void confirmNoClicked() override { run(no, onNo); }

  private:
    static void run(int& count, const std::function<void()>& handler) {
        ++count;
        if (handler) handler();
    }
};

inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 2000) {
    return QTest::qWaitFor(condition, milliseconds);
}

inline bool showAndWait(QWidget* window) {
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// A left click on the button once control is back in an event loop; nothing when the button
// has gone by then.
inline void postClick(QAbstractButton* button) {
    QMetaObject::invokeMethod(
        button, [button] { QTest::mouseClick(button, Qt::LeftButton); }, Qt::QueuedConnection);
}

// What an answered message box showed.
struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool seen = false;
};

// Waits for the next modal message box, notes what it shows and clicks its OK.
inline void answerNextMessage(SeenMessage& seen) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.seen = true;
        poll->stop();
        poll->deleteLater();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start();
}

}  // namespace chromaset::test
