// SPDX-License-Identifier: MIT
#include "ui/qt_front_end.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QIcon>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "core/ui/translated_texts.h"
#include "ui/message_box.h"
#include "ui/window_placement.h"

namespace chromaset {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Counts an open nested call for as long as it runs.
class NestedCall {
  public:
    explicit NestedCall(int& depth) : depth_(depth) { ++depth_; }
    ~NestedCall() { --depth_; }
    NestedCall(const NestedCall&) = delete;
    NestedCall& operator=(const NestedCall&) = delete;

  private:
    int& depth_;
};

// A message box centred on its owner once it has taken its size, which it does as it shows.
class CentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        centreDialog(*this, parentWidget());
    }
    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        keepNormalState(*this, *event);
    }
};

}  // namespace

QtFrontEnd::QtFrontEnd()
    : main_(std::make_unique<MainWindow>()), wait_(std::make_unique<WaitWindow>()) {
    connect(main_->cancelButton(), &QPushButton::clicked, this,
            [this] { dispatch(&UiEvents::mainCancelClicked); });
    connect(main_->nextButton(), &QPushButton::clicked, this,
            [this] { dispatch(&UiEvents::nextClicked); });
    connect(main_->resetButton(), &QPushButton::clicked, this,
            [this] { dispatch(&UiEvents::resetClicked); });
    connect(main_->tree(), &ModelTreeView::toggleRequested, this, [this](NodeId node) {
        dispatch([node](UiEvents& events) { return events.treeToggleRequested(node); });
    });
    // A signal to end is a cancel the user has already confirmed.
    connect(&signals_, &TerminationSignals::received, this, [this](int signalNumber) {
        const std::string name = terminationSignalName(signalNumber);
        dispatch([name](UiEvents& events) { return events.terminationRequested(name); });
    });
}

QtFrontEnd::~QtFrontEnd() {
    delete confirmation_.data();
    delete progress_.data();
    for (const QPointer<QWidget>& window : unloading_) delete window.data();
}

void QtFrontEnd::dispatch(StepEnd (UiEvents::*handler)()) {
    dispatch([handler](UiEvents& events) { return (events.*handler)(); });
}

void QtFrontEnd::dispatch(const std::function<StepEnd(UiEvents&)>& call) {
    if (!events_ || ended_) return;
    try {
        if (!goesOn(call(*events_))) endNow();
    } catch (const std::exception& error) {
        // Ended while the message was open or not, it ends here either way.
        static_cast<void>(showMessage(error.what(), "Chromaset"));
        endNow();
    } catch (...) {
        endNow();
    }
}

void QtFrontEnd::endNow() {
    ended_ = true;
    if (message_) message_->done(QMessageBox::Ok);
    if (FolderPickerDialog* dialog = pickerDialog()) dialog->reject();
    unload(confirmation_.data());
    unload(progress_.data());
    main_->hide();
    wait_->hide();
    // A nested call answers RunEnded once Qt has handed control back; the outer loop just
    // returns.
    if (loop_) loop_->quit();
}

void QtFrontEnd::unload(QWidget* window) {
    if (!window) return;
    // An open message box that belongs to the window must not go with it: it lives on the
    // stack of the showMessage call waiting for it.
    if (message_ && message_->parentWidget() == window) {
        message_->done(QMessageBox::Ok);
        message_->setParent(nullptr);
    }
    window->removeEventFilter(this);
    window->hide();
    window->deleteLater();
    std::erase_if(unloading_, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    unloading_.emplace_back(window);
    if (window == confirmation_.data()) confirmation_ = nullptr;
    if (window == progress_.data()) progress_ = nullptr;
}

void QtFrontEnd::runUntilEnded() {
    if (ended_) return;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

StepEnd QtFrontEnd::processPendingEvents() {
    if (ended_) return StepEnd::RunEnded;
    {
        NestedCall call(nested_);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ended_ ? StepEnd::RunEnded : StepEnd::Continue;
}

void FrontEndFolderPicker::show() {
    if (frontEnd_.ended_) return;
    NestedCall call(frontEnd_.nested_);
    picker_.setOwner(frontEnd_.messageOwner());
    picker_.show();
}

StepEnd QtFrontEnd::showFolderPicker(FolderPicker& picker) {
    if (ended_) return StepEnd::RunEnded;
    picker.show();
    return ended_ ? StepEnd::RunEnded : StepEnd::Continue;
}

StepEnd QtFrontEnd::showMessage(const std::string& text, const std::string& title) {
    // Owned by the visible window, so that the window manager keeps it above that window; in
    // the topmost band when any window of ours is there, so that no topmost window hides it
    // while it holds the keyboard.
    QWidget* owner = messageOwner();
    CentredMessageBox box(owner);
    bool topmost = false;
    for (QWidget* window :
         std::initializer_list<QWidget*>{confirmation_.data(), progress_.data(), main_.get()}) {
        if (window && window->isVisible() &&
            window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            topmost = true;
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.setObjectName(QStringLiteral("message"));
    box.setWindowTitle(fromUtf8(title));
    box.setText(fromUtf8(text));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    // The OK button alone, as the caption says it: no picture on it either.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
    // Set last: the box's set-up redoes its flags. A dialog with its title and a close
    // button, no minimise or maximise: a box minimised while no other window is shown would
    // leave an empty screen and a run waiting for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (topmost) flags |= Qt::WindowStaysOnTopHint;
    box.setWindowFlags(flags);
    // It takes the focus once it is up.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    message_ = &box;
    const bool endedBefore = ended_;
    {
        NestedCall call(nested_);
        MessageBox::exec(box);
    }
    message_ = nullptr;
    return ended_ && !endedBefore ? StepEnd::RunEnded : StepEnd::Continue;
}

void QtFrontEnd::setMainText(MainText which, const std::string& text) {
    const QString value = fromUtf8(text);
    switch (which) {
        case MainText::Caption:
            main_->setWindowTitle(value);
            break;
        case MainText::Instruction:
            main_->instructionLabel()->setText(value);
            break;
        case MainText::WebsiteNote:
            main_->websiteLabel()->setText(value);
            break;
        case MainText::CertifiedNote:
            main_->certifiedLabel()->setText(value);
            break;
        case MainText::Next:
            main_->nextButton()->setText(value);
            break;
        case MainText::Cancel:
            main_->cancelButton()->setText(value);
            break;
        case MainText::Reset:
            main_->resetButton()->setText(value);
            break;
        case MainText::SizeLabel:
            main_->sizeLabel()->setText(value);
            break;
    }
}

void QtFrontEnd::setMainWindowVisible(bool visible) {
    main_->setVisible(visible);
}

void QtFrontEnd::setNextEnabled(bool enabled) {
    main_->nextButton()->setEnabled(enabled);
}

QWidget* QtFrontEnd::windowOf(WindowId window) const {
    switch (window) {
        case WindowId::Main:
            return main_.get();
        case WindowId::Progress:
            return progress_.data();
        case WindowId::Confirmation:
            return confirmation_.data();
    }
    return nullptr;
}

int32_t QtFrontEnd::setWindowTopmost(WindowId which, int16_t mode) {
    QWidget* window = windowOf(which);
    if (!window) return 0;
    if (mode != kTopOfBand) joinTopmostBand(window);
    // Within its band; a hidden window stays hidden.
    if (window->isVisible()) window->raise();
    return 1;
}

void QtFrontEnd::joinTopmostBand(QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags() | Qt::WindowStaysOnTopHint;
    if (flags == window->windowFlags()) return;
    if (QWindow* native = window->windowHandle()) {
        // Changing a widget's flags creates its native window anew (it vanishes and comes
        // back blank). The window system is told in place instead (on X11 the window's
        // _NET_WM_STATE_ABOVE), and the widget keeps flags that say so.
        window->overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        // No native window yet: it takes the flags when it is made.
        window->setWindowFlags(flags);
    }
}

QWidget* QtFrontEnd::messageOwner() const {
    // The window the user looks at: the confirmation, the progress window, the main window.
    for (QWidget* window :
         std::initializer_list<QWidget*>{confirmation_.data(), progress_.data(), main_.get()}) {
        if (window && window->isVisible()) return window;
    }
    return nullptr;
}

void QtFrontEnd::showProgressWindow() {
    if (!progress_) {
        progress_ = new ProgressWindow;
        connect(progress_->cancelButton(), &QPushButton::clicked, this,
                [this] { dispatch(&UiEvents::progressCancelClicked); });
        // Owned by the main window where that is shown (tree mode): the window manager keeps
        // it above the main window, which a click on the tree would otherwise raise over it.
        if (main_->isVisible()) setOwner(progress_.data(), main_.get());
        progress_->installEventFilter(this);
    }
    const bool appearing = !progress_->isVisible();
    progress_->show();
    progress_->raise();
    progress_->activateWindow();
    if (appearing) paintWhenExposed(progress_.data());
}

void QtFrontEnd::paintWhenExposed(QWidget* window) {
    // The window is drawn before the caller goes on to wait on the disk: a window mapped but
    // never painted shows black, or what was on the screen under it. No clicks are handled
    // here, for at most a moment; a posted event (a signal to end) may close the window.
    const QPointer<QWidget> shown(window);
    const QDeadlineTimer deadline(kExposeWait);
    while (shown && shown->windowHandle() && !shown->windowHandle()->isExposed() &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    }
    if (shown && shown->isVisible()) shown->repaint();
}

void QtFrontEnd::setProgressLabel(const std::string& text) {
    if (progress_) progress_->pathLabel()->setText(fromUtf8(text));
}

void QtFrontEnd::setProgressPercent(const std::string& text) {
    if (progress_) progress_->percentLabel()->setText(fromUtf8(text));
}

void QtFrontEnd::setProgressRange(double maximum) {
    if (progress_) progress_->setRange(maximum);
}

void QtFrontEnd::setProgressValue(double value) {
    if (progress_) progress_->setValue(value);
}

void QtFrontEnd::closeProgressWindow() {
    if (!progress_) return;
    progress_->hide();
    progress_->repaint();
    unload(progress_.data());
}

void QtFrontEnd::showConfirmation(const ConfirmationTexts& texts) {
    if (!confirmation_) {
        confirmation_ = new ConfirmationWindow;
        for (FontTarget target : {FontTarget::Confirmation, FontTarget::ConfirmationMessage,
                                  FontTarget::ConfirmationNo, FontTarget::ConfirmationYes}) {
            applyFontChoice(target);
        }
        connect(confirmation_->yesButton(), &QPushButton::clicked, this,
                [this] { dispatch(&UiEvents::confirmYesClicked); });
        connect(confirmation_->noButton(), &QPushButton::clicked, this,
                [this] { dispatch(&UiEvents::confirmNoClicked); });
    }
    // It belongs to the progress window: above it, centred on it, and moving with it.
    if (progress_ && progress_->isVisible()) setOwner(confirmation_.data(), progress_.data());
    confirmation_->centreOn(progress_.data());
    confirmation_->question()->setText(fromUtf8(texts.question));
    confirmation_->yesButton()->setText(fromUtf8(texts.yes));
    confirmation_->noButton()->setText(fromUtf8(texts.no));
    confirmation_->show();
    confirmation_->raise();
    confirmation_->activateWindow();
}

void QtFrontEnd::setOwner(QWidget* window, QWidget* owner) {
    // The transient parent of the native window: no widget parent, which would hand the
    // owner's deletion, font and enabled state down to the window.
    window->winId();
    owner->winId();
    if (QWindow* native = window->windowHandle()) native->setTransientParent(owner->windowHandle());
}

bool QtFrontEnd::eventFilter(QObject* watched, QEvent* event) {
    // Only the progress window is watched; the events it is destroyed with are not these.
    const bool watchedEvent =
        event->type() == QEvent::Move || event->type() == QEvent::WindowActivate;
    if (watchedEvent && watched == progress_.data() && confirmation_ &&
        confirmation_->isVisible()) {
        switch (event->type()) {
            case QEvent::Move:
                // The confirmation moves with the progress window it belongs to.
                confirmation_->centreOn(progress_.data());
                break;
            case QEvent::WindowActivate:
                // While it is up the confirmation keeps the keyboard: a click on the progress
                // window (its title bar, to drag it) hands it back.
                QTimer::singleShot(0, confirmation_.data(), [this] {
                    if (confirmation_ && confirmation_->isVisible()) {
                        confirmation_->raise();
                        confirmation_->activateWindow();
                    }
                });
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtFrontEnd::closeConfirmation() {
    unload(confirmation_.data());
}

QWidget* QtFrontEnd::fontWidget(FontTarget target) const {
    switch (target) {
        case FontTarget::MainWindow:
            return main_.get();
        case FontTarget::MainInstruction:
            return main_->instructionLabel();
        case FontTarget::MainWebsiteNote:
            return main_->websiteLabel();
        case FontTarget::MainCertifiedNote:
            return main_->certifiedLabel();
        case FontTarget::MainNext:
            return main_->nextButton();
        case FontTarget::MainReset:
            return main_->resetButton();
        case FontTarget::MainSizeLabel:
            return main_->sizeLabel();
        case FontTarget::Confirmation:
            return confirmation_.data();
        case FontTarget::ConfirmationMessage:
            return confirmation_ ? confirmation_->question() : nullptr;
        case FontTarget::ConfirmationNo:
            return confirmation_ ? confirmation_->noButton() : nullptr;
        case FontTarget::ConfirmationYes:
            return confirmation_ ? confirmation_->yesButton() : nullptr;
        case FontTarget::WaitWindow:
            return wait_.get();
        case FontTarget::WaitLoading:
            return wait_->loadingLabel();
        case FontTarget::WaitCopying:
            return wait_->copyingLabel();
        case FontTarget::WaitCancel:
            return wait_->cancelButton();
    }
    return nullptr;
}

void QtFrontEnd::applyFontChoice(FontTarget target) {
    QWidget* widget = fontWidget(target);
    const auto choice = fonts_.find(target);
    if (!widget || choice == fonts_.end()) return;
    if (target == FontTarget::MainWindow && !mainFontsPinned_) {
        // A window's font reaches every child that has none of its own; the main window's
        // Cancel button and tree keep the font they have, so it is made their own first.
        mainFontsPinned_ = true;
        for (QWidget* own : std::initializer_list<QWidget*>{main_->cancelButton(), main_->tree()}) {
            QFont font = own->font();
            font.setFamilies(font.families().isEmpty() ? QStringList{font.family()}
                                                       : font.families());
            font.setPointSizeF(font.pointSizeF());
            own->setFont(font);
        }
    }
    QFont font = widget->font();
    if (choice->second.family) font.setFamilies({*choice->second.family});
    if (choice->second.points) font.setPointSizeF(*choice->second.points);
    widget->setFont(font);
}

bool QtFrontEnd::setFontName(FontTarget target, const std::string& name) {
    // An empty name names no font at all; any other is matched to the nearest font the
    // system has when it lacks this one.
    if (name.empty()) return false;
    fonts_[target].family = fromUtf8(name);
    applyFontChoice(target);
    return true;
}

bool QtFrontEnd::setFontSize(FontTarget target, double points) {
    if (!(points > 0) || points > 16384) return false;
    fonts_[target].points = points;
    applyFontChoice(target);
    return true;
}

bool QtFrontEnd::loadCheckStateImages() {
    CheckStateImages& images = main_->tree()->imageList();
    images.clear();
    return chromaset::loadCheckStateImages(images);
}

void QtFrontEnd::showModelTree(CheckTree& tree) {
    main_->tree()->showTree(&tree);
}

void QtFrontEnd::repaintMainWindow() {
    main_->update();
}

void QtFrontEnd::beginBusyCursor() {
    // "cursor.ani" from the program's own folder, when it is there and readable.
    busy_.begin(QCoreApplication::applicationDirPath() + QStringLiteral("/cursor.ani"));
}

void QtFrontEnd::endBusyCursor() {
    busy_.end();
}

void QtFrontEnd::setFreeSpace(const std::string& text, bool doesNotFit) {
    main_->freeSpaceLabel()->setText(fromUtf8(text));
    main_->setSelectionFits(!doesNotFit);
}

void QtFrontEnd::setLanguage(const std::string& language) {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
    languageCode_.clear();
    // The same rule as the terminal's texts: one table of the languages we translate.
    const std::string_view code = translationCodeFor(language);
    if (code.empty()) return;
    const QString codeText = QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
    const QString program = QCoreApplication::applicationDirPath();
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : {program + QStringLiteral("/translations"),
                                  program + QStringLiteral("/../share/chromaset/translations")}) {
        if (translator->load(QStringLiteral("chromaset_") + codeText, folder)) {
            QCoreApplication::installTranslator(translator.get());
            translator_ = std::move(translator);
            languageCode_ = codeText;
            return;
        }
    }
}

std::string QtFrontEnd::translatedPattern(std::string_view pattern) const {
    const std::string source(pattern);
    return QCoreApplication::translate("chromaset", source.c_str()).toStdString();
}

void QtFrontEnd::waitForUser() {
    runUntilEnded();
}

}  // namespace chromaset
