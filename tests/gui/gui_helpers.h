// SPDX-License-Identifier: MIT
// What the GUI tests share: a UiEvents that counts calls and runs a test's handlers (a handler
// that returns RunEnded ends the run, as the core's do), waiting
// for a window state, and clicks posted to run inside an event loop. Message boxes are
// answered in advance through MessageBox::setNextAnswer.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <functional>

#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"

namespace chromaset::test {

class FakeEvents : public UiEvents {
  public:
    int mainCancel = 0;
    int next = 0;
    int progressCancel = 0;
    int yes = 0;
    int no = 0;
    std::function<StepEnd()> onMainCancel, onNext, onProgressCancel, onYes, onNo;

    StepEnd mainCancelClicked() override { return run(mainCancel, onMainCancel); }
    StepEnd nextClicked() override { return run(next, onNext); }
    StepEnd progressCancelClicked() override { return run(progressCancel, onProgressCancel); }
    StepEnd confirmYesClicked() override { return run(yes, onYes); }
    StepEnd confirmNoClicked() override { return run(no, onNo); }

  private:
    static StepEnd run(int& count, const std::function<StepEnd()>& handler) {
        ++count;
        return handler ? handler() : StepEnd::Continue;
    }
};

// Wires the progress window's Cancel and the confirmation's No the way the core answers them.
inline void answerCancelAndNoAsTheCore(FakeEvents& events, UserInterface& front,
                                       const ConfirmationTexts& texts) {
    events.onProgressCancel = [&front, texts] {
        front.setWindowTopmost(WindowId::Progress, kTopOfBand);
        front.showConfirmation(texts);
        front.setWindowTopmost(WindowId::Confirmation, kTopmostBand);
        return StepEnd::Continue;
    };
    events.onNo = [&front] {
        front.closeConfirmation();
        front.setWindowTopmost(WindowId::Progress, kTopmostBand);
        front.showProgressWindow();
        return StepEnd::Continue;
    };
}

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

}  // namespace chromaset::test
