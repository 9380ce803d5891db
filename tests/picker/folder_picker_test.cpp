// SPDX-License-Identifier: MIT
// The folder picker as a person meets it: where it opens, its texts, typing and completing a
// path, the keys that take or cancel, the tab order, the remembered size, and the seam that
// answers it in tests.
#include "ui/folder_picker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace chromaset {
namespace {

// Runs `act` on the dialog once it is shown and exposed, from inside its modal loop.
void whenOpen(QtFolderPicker& picker, std::function<void(FolderPickerDialog&)> act) {
    // Call this before picker.show(), which does not return until the dialog is closed: the timer
    // fires from the dialog's own event loop, and `act` has to end by closing the dialog.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    // `act` is captured by value because the timer outlives this call; the picker is captured by
    // reference and so must still exist when the timer fires.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &picker, act] {
        FolderPickerDialog* dialog = picker.dialog();
        // A dialog that is not there or not visible yet just ends this tick, and the next one
        // looks again 10 ms later.
        if (!dialog || !dialog->isVisible() || !QTest::qWaitForWindowExposed(dialog)) return;
        // Stopped before `act` runs, since `act` may spin the event loop in its waits and would
        // otherwise be started a second time. deleteLater, because the timer is still emitting its
        // signal here.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

// Reads the tree's current row, not the path field, so a test can check that the two agree. The
// cast holds only while the tree shows the file system model directly, without a proxy model
// between them.
QString treeFolder(const FolderPickerDialog& dialog) {
    auto* model = static_cast<QFileSystemModel*>(dialog.tree()->model());
    return model->filePath(dialog.tree()->currentIndex());
}

// save() returns false when the artifact folder does not exist, so a missing folder fails the test
// instead of dropping the picture.
void saveShot(QWidget& window, const char* name) {
    const QDir artifacts(QStringLiteral(CHROMASET_PICKER_ARTIFACT_DIR));
    EXPECT_TRUE(window.grab().save(artifacts.filePath(QString::fromLatin1(name))));
}

// Gives each test its own temporary folder tree and a picker with German texts; the umlaut in the
// prompt shows whether UTF-8 survives the way into the dialog.
class FolderPickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-made tree.
        ASSERT_TRUE(root.isValid());
        // mkpath makes the parents too, so this gives alpha, alpha/inner, beta and "Gamma Folder".
        // The tab order test counts exactly three folders in the root and one in alpha; change its
        // counts along with this list.
        for (const char* folder : {"alpha/inner", "beta", "Gamma Folder"}) {
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        }
        picker.setPrompt("Wählen Sie den Ordner der Anwendung:");
        picker.setCancelCaption("Abbrechen");
        picker.setOkCaption("Weiter");
    }
    // Absolute path without a trailing slash, the form in which the tests expect the field, the
    // tree and path() to give a folder.
    QString in(const char* relative) const { return root.path() + "/" + relative; }

    // Declared before the picker, so it is destroyed after it and the folders outlast the dialog
    // that shows them.
    QTemporaryDir root;
    QtFolderPicker picker;
};

TEST_F(FolderPickerTest, OpensAtTheProposedFolderWithTheThreeTexts) {
    const QString proposed = in("alpha/inner");
    picker.setPath(proposed.toStdString());
    // The expectations sit in a callback; without this flag the test could pass although they
    // never ran.
    bool checked = false;
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Chromaset");
        EXPECT_EQ(dialog.prompt()->text(),
                  QString::fromUtf8("Wählen Sie den Ordner der Anwendung:"));
        EXPECT_EQ(dialog.cancelButton()->text(), "Abbrechen");
        EXPECT_EQ(dialog.okButton()->text(), "Weiter");
        EXPECT_EQ(dialog.pathField()->text(), proposed);
        EXPECT_EQ(treeFolder(dialog), proposed);
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        EXPECT_FALSE(dialog.noSuchFolderSign()->isVisible());
        EXPECT_TRUE(dialog.isModal());
        EXPECT_TRUE(dialog.pathField()->hasFocus());
        // The tree opens the levels down to the proposed folder.
        EXPECT_TRUE(dialog.tree()->isExpanded(dialog.tree()->currentIndex().parent()));
        // QFileSystemModel reads folders in the background, so the current row can lack a place on
        // screen at first. An empty rectangle means it is not laid out or not in view.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !dialog.tree()->visualRect(dialog.tree()->currentIndex()).isEmpty(); }));
        saveShot(dialog, "folder-picker.png");
        checked = true;
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    picker.show();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(picker.cancelled());
    EXPECT_EQ(picker.path(), proposed.toStdString());
}

TEST_F(FolderPickerTest, AProposalThatDoesNotExistOpensAtTheHomeFolder) {
    // Three proposals that name no existing folder: an absolute path under the root that was never
    // made, a relative one, and the empty string.
    for (const std::string& proposed :
         {in("missing").toStdString(), std::string("-1/"), std::string()}) {
        SCOPED_TRACE(proposed);
        picker.setPath(proposed);
        whenOpen(picker, [&](FolderPickerDialog& dialog) {
            // homePath() follows HOME, which picker_main.cpp points at a temporary folder before
            // the application is created.
            EXPECT_EQ(dialog.pathField()->text(), QDir::homePath());
            EXPECT_EQ(treeFolder(dialog), QDir::homePath());
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        picker.show();
        EXPECT_TRUE(picker.cancelled());
        // A cancel leaves the proposal as it was.
        EXPECT_EQ(picker.path(), proposed);
    }
}

TEST_F(FolderPickerTest, KeyboardTypingEnterAndEscape) {
    // `cancelled` and `path` are what the picker must report after show(). In the Escape row beta
    // is typed but path() must still give alpha, the proposal.
    struct Case {
        const char* name;
        QString typed;
        Qt::Key key;
        bool cancelled;
        QString path;
    };
    const Case cases[] = {
        {"typed folder and Enter", in("Gamma Folder"), Qt::Key_Return, false, in("Gamma Folder")},
        {"keypad Enter", in("beta"), Qt::Key_Enter, false, in("beta")},
        {"typed folder and Escape", in("beta"), Qt::Key_Escape, true, in("alpha")},
        {"home folder as ~", "~", Qt::Key_Return, false, QDir::homePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.setPath(in("alpha").toStdString());
        whenOpen(picker, [&](FolderPickerDialog& dialog) {
            // The field's text is selected, so typing replaces it.
            QTest::keyClicks(dialog.pathField(), c.typed);
            EXPECT_EQ(dialog.pathField()->text(), c.typed);
            // The field keeps the literal "~", which no tree row can equal, so that case is judged
            // by path() alone: it must come back as the full home folder.
            if (c.typed != "~") {
                // The tree follows a typed folder.
                EXPECT_EQ(treeFolder(dialog), c.typed);
            }
            // An open completion popup makes its own use of Enter and Escape; hidden first, it
            // leaves the key to the dialog.
            dialog.pathField()->completer()->popup()->hide();
            QTest::keyClick(dialog.pathField(), c.key);
        });
        picker.show();
        EXPECT_EQ(picker.cancelled(), c.cancelled);
        EXPECT_EQ(QString::fromStdString(picker.path()), c.path);
    }
}

TEST_F(FolderPickerTest, EnterOnAFolderThatDoesNotExistKeepsThePickerOpen) {
    picker.setPath(in("alpha").toStdString());
    bool stayedOpen = false;
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        QTest::keyClicks(dialog.pathField(), in("nowhere"));
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        EXPECT_TRUE(dialog.noSuchFolderSign()->isVisible());
        dialog.pathField()->completer()->popup()->hide();
        QTest::keyClick(dialog.pathField(), Qt::Key_Return);
        // Taken down inside the callback, because after show() returns the dialog is closed either
        // way. keyClick delivers the key before it returns, so the effect of Enter is already
        // visible.
        stayedOpen = dialog.isVisible();
        // Enter was refused, so something else has to close the dialog or show() would never
        // return.
        QTest::keyClick(dialog.pathField(), Qt::Key_Escape);
    });
    picker.show();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(picker.cancelled());
}

TEST_F(FolderPickerTest, TypingCompletesFromTheFileSystem) {
    picker.setPath(in("alpha").toStdString());
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        QTest::keyClicks(dialog.pathField(), in("Gam"));
        QCompleter* completer = dialog.pathField()->completer();
        // The popup can open only after the folder has been read in the background, hence the
        // wait. "Gam" fits just one of the three folders.
        ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }));
        EXPECT_EQ(completer->currentCompletion(), in("Gamma Folder"));
        saveShot(dialog, "folder-picker-completion.png");
        // Down and Enter take the completion into the field; a second Enter takes the folder.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        // These keys go to the popup, as they would for a person while it is open. That the field
        // can still be read afterwards shows that this Enter did not take the folder.
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        EXPECT_EQ(dialog.pathField()->text(), in("Gamma Folder"));
        QTest::keyClick(dialog.pathField(), Qt::Key_Return);
    });
    picker.show();
    EXPECT_FALSE(picker.cancelled());
    EXPECT_EQ(QString::fromStdString(picker.path()), in("Gamma Folder"));
}

// Every row of the completion popup names a folder: none is empty, while the folders load
// and are sorted under it, and a prefix that matches nothing shows no popup at all.
TEST_F(FolderPickerTest, TheCompletionPopupShowsNoEmptyRow) {
    picker.setPath(in("alpha").toStdString());
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        QCompleter* completer = dialog.pathField()->completer();
        // Looks at the popup's own model, that is the rows a person sees. No rows counts as a
        // failure, since the loop alone would accept an empty popup.
        const auto rowsNameFolders = [&] {
            QAbstractItemModel* shown = completer->popup()->model();
            if (shown->rowCount() == 0) return false;
            for (int row = 0; row < shown->rowCount(); ++row) {
                if (shown->index(row, 0).data().toString().isEmpty()) return false;
            }
            return true;
        };
        dialog.pathField()->clear();
        QTest::keyClicks(dialog.pathField(), in("b"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }));
        EXPECT_TRUE(rowsNameFolders());
        // A folder that appears while the popup is open is sorted in under it.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bravo")));
        // A fixed wait, as the new folder reaches the model through a file system notification at
        // a time of its own. The popup may have closed by then, in which case there are no rows to
        // check.
        QTest::qWait(300);
        if (completer->popup()->isVisible()) {
            EXPECT_TRUE(rowsNameFolders());
        }
        // The text now ends in "bzq", which neither beta nor bravo begins with.
        QTest::keyClicks(dialog.pathField(), QStringLiteral("zq"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completer->popup()->isVisible(); }));
        dialog.reject();
    });
    picker.show();
    EXPECT_TRUE(picker.cancelled());
}

TEST_F(FolderPickerTest, TabOrderAndArrowKeysInTheTree) {
    picker.setPath(in("alpha").toStdString());
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        EXPECT_TRUE(dialog.pathField()->hasFocus());
        // Read while the field has the focus, to compare with the colour after Tab.
        const QColor unfocused = dialog.tree()->palette().color(QPalette::Highlight);
        // Sent to whichever widget has the focus, not to a named one, so the test follows the real
        // tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(dialog.tree()->hasFocus());
        // The selected folder shows in the highlight colour only while the tree has the focus.
        EXPECT_NE(dialog.tree()->palette().color(QPalette::Highlight), unfocused);
        EXPECT_EQ(dialog.tree()->palette().color(QPalette::Highlight),
                  dialog.palette().color(QPalette::Highlight));
        auto* model = static_cast<QFileSystemModel*>(dialog.tree()->model());
        // Down can reach beta only once the root's three folders are loaded.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model->rowCount(model->index(root.path())) == 3; }));
        // Down from alpha (not expanded) reaches beta; Right opens alpha, Down then inner.
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        EXPECT_EQ(dialog.pathField()->text(), in("beta"));
        QTest::keyClick(dialog.tree(), Qt::Key_Up);
        QTest::keyClick(dialog.tree(), Qt::Key_Right);
        // Expanding alpha starts reading it; before inner has arrived, Down would go on to beta.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return model->rowCount(model->index(in("alpha"))) == 1; }));
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        EXPECT_EQ(dialog.pathField()->text(), in("alpha/inner"));
        saveShot(dialog, "folder-picker-tree-focus.png");
        QTest::keyClick(dialog.tree(), Qt::Key_Tab);
        QWidget* first = QApplication::focusWidget();
        QTest::keyClick(first, Qt::Key_Tab);
        QWidget* second = QApplication::focusWidget();
        // Either order of the two buttons passes; what counts is that both come directly after the
        // tree.
        EXPECT_TRUE((first == dialog.okButton() && second == dialog.cancelButton()) ||
                    (first == dialog.cancelButton() && second == dialog.okButton()));
        // Enter in the tree takes the folder shown.
        QTest::keyClick(second, Qt::Key_Tab);
        // The tab order is a ring of four: field, tree and the two buttons. From the second button
        // the first Tab reaches the field and this one the tree.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(dialog.tree()->hasFocus());
        QTest::keyClick(dialog.tree(), Qt::Key_Return);
    });
    picker.show();
    EXPECT_FALSE(picker.cancelled());
    EXPECT_EQ(QString::fromStdString(picker.path()), in("alpha/inner"));
}

TEST_F(FolderPickerTest, SizeIsRememberedBetweenShows) {
    picker.setPath(in("alpha").toStdString());
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        // An odd size that a default would hardly match. The dialog is then cancelled, so the size
        // has to be kept on Escape too.
        dialog.resize(713, 517);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    picker.show();
    QSize reopened;
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        reopened = dialog.size();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    picker.show();
    EXPECT_EQ(reopened, QSize(713, 517));
    // The second show uses the same picker object, which could have kept the size in memory; the
    // file shows that it was also written to disk. The path fits the XDG_CONFIG_HOME set in
    // picker_main.cpp.
    const QString settings = QDir::homePath() + "/.config/chromaset/folder-picker.ini";
    EXPECT_TRUE(QFileInfo::exists(settings)) << settings.toStdString();
}

TEST_F(FolderPickerTest, NextDirectoryAnswersTheNextShowOnly) {
    picker.setPath(in("alpha").toStdString());
    // The answer is set on the class, not on one picker, and show() then returns without a dialog,
    // so no whenOpen is needed.
    QtFolderPicker::setNextDirectory(in("beta"));
    picker.show();
    EXPECT_FALSE(picker.cancelled());
    EXPECT_EQ(QString::fromStdString(picker.path()), in("beta"));
    EXPECT_EQ(picker.dialog(), nullptr);

    // A null string answers as a cancel, and path() keeps beta from the answer before.
    QtFolderPicker::setNextDirectory(QString());
    picker.show();
    EXPECT_TRUE(picker.cancelled());
    EXPECT_EQ(QString::fromStdString(picker.path()), in("beta"));

    // Answered once: the show after that opens the dialog.
    bool opened = false;
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        opened = true;
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    picker.show();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(picker.cancelled());
}

TEST_F(FolderPickerTest, SetFontGivesTheTextsThatFont) {
    // The application's own family is sure to be found, so setFont must accept it; the made-up
    // family at the end must be refused.
    const QString family = QApplication::font().family();
    EXPECT_TRUE(picker.setFont(family.toStdString(), 9.0));
    QFont seen;
    whenOpen(picker, [&](FolderPickerDialog& dialog) {
        seen = dialog.prompt()->font();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    picker.show();
    EXPECT_EQ(seen.family(), family);
    EXPECT_DOUBLE_EQ(seen.pointSizeF(), 9.0);
    EXPECT_FALSE(picker.setFont("No Such Font Family 4711", 9.0));
}

}  // namespace
}  // namespace chromaset
