// SPDX-License-Identifier: MIT
// The Qt 6 Widgets front end: the main window, the progress window, the cancel confirmation
// and the wait window, driven by the core through UserInterface. Button clicks go to the
// core's UiEvents; a handler that returns RunEnded closes the windows and ends the event loop,
// and the front end's nested calls then answer RunEnded to the step still under way.
// SIGINT, SIGTERM and SIGHUP, once the program's handler is watched, act as the cancel
// confirmation's Yes, in every state of the run.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/ui/ui_events.h"
#include "core/ui/user_interface.h"
#include "ui/confirmation_window.h"
#include "ui/folder_picker.h"
#include "ui/main_window.h"
#include "ui/module/front_end_module.h"
#include "ui/progress_window.h"
#include "ui/termination_signals.h"
#include "ui/tree/busy_cursor.h"
#include "ui/wait_window.h"

class QEventLoop;
class QTranslator;

namespace chromaset {

class QtFrontEnd;

// The folder picker as the front end hands it out: a run ended while it is open (by a
// termination signal) closes it, and showFolderPicker then says so to its caller.
class FrontEndFolderPicker : public FolderPicker {
  public:
    explicit FrontEndFolderPicker(QtFrontEnd& frontEnd) : frontEnd_(frontEnd) {}

    void setPrompt(const std::string& prompt) override { picker_.setPrompt(prompt); }
    void setCancelCaption(const std::string& caption) override {
        picker_.setCancelCaption(caption);
    }
    void setOkCaption(const std::string& caption) override { picker_.setOkCaption(caption); }
    void setPath(const std::string& folder) override { picker_.setPath(folder); }
    std::string path() const override { return picker_.path(); }
    bool cancelled() const override { return picker_.cancelled(); }
    void show() override;
    bool setFont(const std::string& name, double size) override {
        return picker_.setFont(name, size);
    }

    const QtFolderPicker& dialogPicker() const { return picker_; }

  private:
    QtFrontEnd& frontEnd_;
    QtFolderPicker picker_;
};

class QtFrontEnd : public QObject, public WindowedFrontEnd {
    Q_OBJECT

  public:
    // Needs a QApplication. Creates the main and wait windows, both hidden.
    QtFrontEnd();
    ~QtFrontEnd() override;

    void setEvents(UiEvents* events) override { events_ = events; }
    // Takes the signals to end that the program's one handler puts in `source`.
    void watchTerminationSignals(const TerminationSignalSource& source) { signals_.watch(source); }

    // Runs the Qt event loop until a handler has ended the run.
    void runUntilEnded();
    bool ended() const { return ended_; }

    // The windows, for tests and screenshots. The progress window and the confirmation are
    // null while they do not exist.
    MainWindow* mainWindow() const { return main_.get(); }
    ProgressWindow* progressWindow() const { return progress_.data(); }
    ConfirmationWindow* confirmationWindow() const { return confirmation_.data(); }
    WaitWindow* waitWindow() const { return wait_.get(); }

    StepEnd showMessage(const std::string& text, const std::string& title) override;
    void setMainText(MainText which, const std::string& text) override;
    void setMainWindowVisible(bool visible) override;
    void setNextEnabled(bool enabled) override;
    int32_t setWindowTopmost(WindowId window, int16_t mode) override;
    void showProgressWindow() override;
    void setProgressLabel(const std::string& text) override;
    void setProgressPercent(const std::string& text) override;
    void setProgressRange(double maximum) override;
    void setProgressValue(double value) override;
    void closeProgressWindow() override;
    void showConfirmation(const ConfirmationTexts& texts) override;
    void closeConfirmation() override;
    StepEnd processPendingEvents() override;
    // A choice for the confirmation's window or controls holds for every confirmation
    // created later too. The main window's Cancel button and tree keep their own fonts.
    bool setFontName(FontTarget target, const std::string& name) override;
    bool setFontSize(FontTarget target, double points) override;

    bool loadCheckStateImages() override;
    void showModelTree(CheckTree& tree) override;
    void repaintMainWindow() override;
    void beginBusyCursor() override;
    void endBusyCursor() override;
    void setFreeSpace(const std::string& text, bool doesNotFit) override;
    bool letsUserChooseAgain() const override { return main_->isVisible(); }
    // Loads our own texts for the language (Japanese, German, French) from
    // translations/chromaset_LANG.qm beside the program, else from its share folder.
    void setLanguage(const std::string& language) override;
    std::string translatedPattern(std::string_view pattern) const override;
    // The language code of the translation in use; empty for English.
    const QString& languageCode() const { return languageCode_; }
    // Runs the event loop until a handler has ended the run.
    void waitForUser() override;

    // The busy cursor and its timer, for tests.
    BusyCursor& busyCursor() { return busy_; }

    FolderPicker* folderPicker() override { return &picker_; }
    StepEnd showFolderPicker(FolderPicker& picker) override;

    // The picker's dialog while it is shown, for tests and screenshots; else null.
    FolderPickerDialog* pickerDialog() const { return picker_.dialogPicker().dialog(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class FrontEndFolderPicker;

    // How long a window that was just shown is waited for to be exposed, at most.
    static constexpr int kExposeWait = 500;  // ms
    // Draws a window that was just shown as soon as the window system exposes it.
    static void paintWhenExposed(QWidget* window);
    // Makes `owner` the window the window manager keeps `window` above and with.
    static void setOwner(QWidget* window, QWidget* owner);
    struct FontChoice {
        std::optional<QString> family;
        std::optional<double> points;
    };
    // Calls a core handler from a slot and ends the run when it returns RunEnded; what it
    // throws stops here.
    void dispatch(StepEnd (UiEvents::*handler)());
    void dispatch(const std::function<StepEnd(UiEvents&)>& call);
    // Records the end, closes the windows and lets the outermost loop return.
    void endNow();
    QWidget* windowOf(WindowId window) const;
    // Puts a window in the topmost band without creating its native window anew.
    static void joinTopmostBand(QWidget* window);
    // The visible window a message box belongs to; null when none is visible.
    QWidget* messageOwner() const;
    // The window or control of a font target; null while it does not exist.
    QWidget* fontWidget(FontTarget target) const;
    void applyFontChoice(FontTarget target);
    // Hides a window and deletes it once control is back in an event loop: it may be the
    // window whose button is being handled.
    void unload(QWidget* window);

    UiEvents* events_ = nullptr;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<WaitWindow> wait_;
    QPointer<ProgressWindow> progress_;
    QPointer<ConfirmationWindow> confirmation_;
    QPointer<QMessageBox> message_;
    std::vector<QPointer<QWidget>> unloading_;
    QEventLoop* loop_ = nullptr;
    int nested_ = 0;  // open processPendingEvents, showMessage and picker calls
    bool ended_ = false;
    std::map<FontTarget, FontChoice> fonts_;  // every font choice made, by target
    bool mainFontsPinned_ = false;
    BusyCursor busy_;
    std::unique_ptr<QTranslator> translator_;
    QString languageCode_;
    TerminationSignals signals_;
    FrontEndFolderPicker picker_{*this};
};

}  // namespace chromaset
