// SPDX-License-Identifier: MIT
#include "ui/folder_picker.h"

#include <QAction>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/dialog_frame.h"
#include "ui/window_placement.h"

namespace chromaset {
namespace {

// Lets the user choose an existing folder through a path field and a folder tree that follow each
// other. The field holds the answer: chosenFolder() reads it, and updateOk() allows OK only while
// it names an absolute, existing folder. Blocked signals in one direction and syncing_ in the
// other keep the two from echoing each other's changes. Folders load in the background, so
// following_ keeps the selection centred until the user acts in the tree. QtFolderPicker::show()
// runs the dialog modally, or takes an answer left by setNextDirectory() instead.
constexpr QSize kDefaultSize(560, 460);

// Beside the registry files: ~/.config/chromaset/folder-picker.ini.
QSettings pickerSettings() {
    // QSettings cannot be copied; the object is built directly in the caller, and a temporary one
    // writes its changes out when it is destroyed.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("chromaset"),
                     QStringLiteral("folder-picker"));
}

// Only the user's own home is expanded: "~/music" keeps its slash through mid(1) and becomes home
// + "/music", while "~name" stays as typed and then fails isFolder() as a relative path.
QString expandHome(const QString& text) {
    if (text == QLatin1String("~")) return QDir::homePath();
    if (text.startsWith(QLatin1String("~/"))) return QDir::homePath() + text.mid(1);
    return text;
}

// A relative path is refused even if it exists, since it would depend on the process's current
// directory.
bool isFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isAbsolute() && info.isDir();
}

// One pending answer shared by all pickers. No value means nothing is pending, which differs from
// an empty string, which means cancel; setting it again before a show() replaces the earlier
// answer.
std::optional<QString>& nextDirectory() {
    static std::optional<QString> next;
    return next;
}

}  // namespace

// buttons_ creates ok_ and cancel_, so it must be declared before them in the class: members are
// initialised in declaration order, not in the order of this list.
FolderPickerDialog::FolderPickerDialog(QWidget* parent)
    : QDialog(parent),
      model_(new QFileSystemModel(this)),
      prompt_(new QLabel(this)),
      pathField_(new QLineEdit(this)),
      tree_(new QTreeView(this)),
      buttons_(new QDialogButtonBox(this)),
      ok_(buttons_->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)),
      cancel_(buttons_->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)),
      scrollTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("folderPicker"));
    setWindowTitle(QStringLiteral("Chromaset"));
    // A dialog: its title and a close button, no minimise or maximise; and since window
    // managers differ in what they honour of that, with a title bar of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // This takes the system menu and close hints out of the flags again and adds the frameless
    // one, so it must follow setWindowFlags(), which would otherwise undo it.
    DialogFrame::attach(*this);
    setSizeGripEnabled(true);

    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());
    model_->setReadOnly(true);

    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setWordWrap(true);
    // With a buddy, an ampersand in the prompt marks a shortcut key that moves the focus to the
    // field.
    prompt_->setBuddy(pathField_);

    pathField_->setObjectName(QStringLiteral("pathField"));
    pathField_->setClearButtonEnabled(true);
    auto* completer = new QCompleter(model_, this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    pathField_->setCompleter(completer);
    // Folders load in the background and the tree sorts them as they come, which moves the
    // rows under an open completion popup: it completes again then, so that it lists what is
    // there, and goes away rather than show an empty row while nothing matches.
    const auto refresh = [this, completer] {
        // Loading also happens while the user browses the tree; without this check complete()
        // would open a popup nobody asked for.
        if (!completer->popup()->isVisible()) return;
        completer->setCompletionPrefix(pathField_->text());
        if (completer->completionCount() > 0) {
            completer->complete();
        } else {
            completer->popup()->hide();
        }
    };
    // Queued, so that the completer is not touched while the model is still in the middle of the
    // change it announces.
    connect(model_, &QFileSystemModel::directoryLoaded, completer, refresh, Qt::QueuedConnection);
    connect(model_, &QAbstractItemModel::layoutChanged, completer, refresh, Qt::QueuedConnection);

    tree_->setObjectName(QStringLiteral("folderTree"));
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // A folder that does not exist is marked in the field with the style's warning sign (no
    // words: every text the user reads comes from the start-up texts of the language).
    problem_ = pathField_->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                     QLineEdit::TrailingPosition);
    problem_->setObjectName(QStringLiteral("noSuchFolder"));
    problem_->setVisible(false);

    ok_->setObjectName(QStringLiteral("ok"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    // With autoDefault off on both, the default mark stays on OK instead of following the focus to
    // Cancel. While OK is disabled, the dialog's Enter handling presses nothing.
    ok_->setDefault(true);
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(pathField_);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons_);

    // Field, tree, then the buttons in the order they stand.
    setTabOrder(pathField_, tree_);
    setTabOrder(tree_, buttons_);

    // setModel() gives the tree a new selection model, so this connection has to come after it.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderPickerDialog::treeFolderChanged);
    connect(pathField_, &QLineEdit::textChanged, this, &FolderPickerDialog::pathTyped);
    // Folders load in the background and are sorted once loaded, which moves the rows: the
    // tree keeps the opened folder in view as levels arrive, until the user takes over.
    scrollTimer_->setSingleShot(true);
    // Restarting a pending zero timer does not add a second timeout, so a burst of model signals
    // ends in one scroll, once the event loop is reached.
    scrollTimer_->setInterval(0);
    connect(scrollTimer_, &QTimer::timeout, this, [this] {
        // Asked again here because the user may have taken over between the start of the timer and
        // its timeout.
        if (following_) tree_->scrollTo(tree_->currentIndex(), QTreeView::PositionAtCenter);
    });
    const auto follow = [this] {
        if (following_) scrollTimer_->start();
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, follow);
    connect(model_, &QAbstractItemModel::layoutChanged, this, follow);
    // Keys arrive at the tree, presses and wheel turns over the rows at its viewport, and those on
    // the scroll bar at the bar itself, so all three are watched.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    tree_->verticalScrollBar()->installEventFilter(this);

    showTreeFocus(false);

    const QSize remembered = pickerSettings().value(QStringLiteral("size")).toSize();
    // A missing entry gives an invalid size and so the default. The screen limit comes last and
    // wins: a remembered 900 x 1200 on an available 1920 x 1040 opens at 900 x 1040.
    QSize size = remembered.isValid() ? remembered.expandedTo(minimumSizeHint()) : kDefaultSize;
    if (const QScreen* shown = screen()) size = size.boundedTo(shown->availableGeometry().size());
    resize(size);
    pathField_->setFocus();
}

FolderPickerDialog::~FolderPickerDialog() = default;

bool FolderPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched == tree_) showTreeFocus(event->type() == QEvent::FocusIn);
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // Ends the automatic centring until selectInTree() turns it on again. Keys typed in
            // the path field do not come through here, as the field has no filter.
            following_ = false;
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void FolderPickerDialog::showTreeFocus(bool focused) {
    // The selected folder is drawn in the highlight colour only while the tree has the
    // keyboard focus, grey otherwise, so one sees where the arrow keys act.
    QPalette look = palette();
    if (!focused) {
        // The palette starts as the dialog's own, so the focused case simply restores the normal
        // colours. darker(115) divides the brightness by 1.15, for instance 230 to 200.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            look.setColor(group, QPalette::Highlight, look.color(QPalette::Button).darker(115));
            look.setColor(group, QPalette::HighlightedText, look.color(QPalette::Text));
        }
    }
    tree_->setPalette(look);
}

void FolderPickerDialog::openAt(const QString& folder) {
    const QString shown = isFolder(folder) ? folder : QDir::homePath();
    {
        // Keeps textChanged from running pathTyped(), which is why the tree and the OK button are
        // brought up to date by hand below.
        const QSignalBlocker block(pathField_);
        pathField_->setText(shown);
    }
    selectInTree(shown);
    pathField_->selectAll();
    updateOk();
}

// Expands the home sign but checks nothing; callers that need an existing folder pass the result
// to isFolder().
QString FolderPickerDialog::chosenFolder() const {
    return expandHome(pathField_->text());
}

void FolderPickerDialog::selectInTree(const QString& folder) {
    // cleanPath() resolves ".." and drops a trailing slash, so "/home/a/../b/" finds the row of
    // "/home/b". A path the model cannot place leaves the selection and both flags alone.
    const QModelIndex index = model_->index(QDir::cleanPath(folder));
    if (!index.isValid()) return;
    following_ = true;
    // setCurrentIndex() calls treeFolderChanged() before it returns. Without the flag that would
    // rewrite the field under the user's hands, turning a typed "~" into the full home path.
    syncing_ = true;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QTreeView::PositionAtCenter);
    syncing_ = false;
}

void FolderPickerDialog::treeFolderChanged() {
    if (syncing_) return;
    const QModelIndex current = tree_->currentIndex();
    if (!current.isValid()) return;
    // The selection already stands in the tree, so pathTyped() must not run and select it again;
    // updateOk() is therefore called directly.
    const QSignalBlocker block(pathField_);
    pathField_->setText(QDir::toNativeSeparators(model_->filePath(current)));
    updateOk();
}

void FolderPickerDialog::pathTyped() {
    const QString folder = chosenFolder();
    // While a path is half typed, such as "/ho" with no such folder, the tree keeps its last
    // selection and only OK and the warning sign change.
    if (isFolder(folder)) selectInTree(folder);
    updateOk();
}

void FolderPickerDialog::updateOk() {
    const bool usable = isFolder(chosenFolder());
    ok_->setEnabled(usable);
    // An empty field disables OK but shows no warning, since nothing wrong has been entered yet.
    problem_->setVisible(!usable && !pathField_->text().isEmpty());
}

void FolderPickerDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    keepNormalState(*this, *event);
}

void FolderPickerDialog::done(int result) {
    // accept() and reject() both end in done(), so the size is remembered after a cancel as well.
    pickerSettings().setValue(QStringLiteral("size"), size());
    QDialog::done(result);
}

void QtFolderPicker::setNextDirectory(const QString& folder) {
    // Stored for the next show() only; an empty folder makes that show() report a cancel.
    nextDirectory() = folder;
}

void QtFolderPicker::show() {
    // The exchange empties the slot as it reads it, so one answer serves one call and the next
    // show() opens a real dialog. The given path is taken without a check that it exists.
    if (std::optional<QString> next = std::exchange(nextDirectory(), std::nullopt)) {
        cancelled_ = next->isEmpty();
        if (!cancelled_) path_ = next->toStdString();
        return;
    }
    FolderPickerDialog dialog(owner_);
    dialog.prompt()->setText(QString::fromStdString(prompt_));
    dialog.cancelButton()->setText(QString::fromStdString(cancelCaption_));
    dialog.okButton()->setText(QString::fromStdString(okCaption_));
    if (font_) dialog.setFont(*font_);
    dialog.openAt(QString::fromStdString(path_));
    centreDialog(dialog, owner_);
    // Set only while exec() runs its own event loop; the dialog lives on the stack, so the pointer
    // must be cleared before this method returns.
    dialog_ = &dialog;
    const int result = dialog.exec();
    dialog_ = nullptr;
    cancelled_ = result != QDialog::Accepted;
    // After a cancel path_ keeps its earlier value, which is also where the next dialog opens.
    if (!cancelled_) path_ = dialog.chosenFolder().toStdString();
}

bool QtFolderPicker::setFont(const std::string& name, double pointSize) {
    const QString family = QString::fromStdString(name);
    QFont font(family);
    if (pointSize > 0) font.setPointSizeF(pointSize);
    // The font is kept even when the family is not installed, in which case Qt substitutes
    // another; the return value tells the caller whether the name was found. A size of zero or
    // less leaves Qt's default size.
    font_ = font;
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

}  // namespace chromaset
