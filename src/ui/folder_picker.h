// SPDX-License-Identifier: MIT
// The folder picker of the Qt front end: a dialog with the file system's folder tree, a path
// field that completes as one types, and OK and Cancel buttons with the installer's texts.
// Its size is remembered between runs.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <optional>
#include <string>

#include "core/ui/folder_picker.h"

class QAction;
class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;

namespace chromaset {

class FolderPickerDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FolderPickerDialog(QWidget* parent = nullptr);
    ~FolderPickerDialog() override;

    // Shows `folder` in the field and opens the tree at it; a folder that does not exist
    // opens the tree at the home folder.
    void openAt(const QString& folder);
    // The folder in the path field, a leading "~" standing for the home folder.
    QString chosenFolder() const;

    QLabel* prompt() const { return prompt_; }
    QLineEdit* pathField() const { return pathField_; }
    QTreeView* tree() const { return tree_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The warning sign in the path field, visible while it names no folder.
    QAction* noSuchFolderSign() const { return problem_; }

  protected:
    void done(int result) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void selectInTree(const QString& folder);
    void showTreeFocus(bool focused);
    void treeFolderChanged();
    void pathTyped();
    void updateOk();

    QFileSystemModel* model_;
    QLabel* prompt_;
    QLineEdit* pathField_;
    QTreeView* tree_;
    QAction* problem_ = nullptr;
    QDialogButtonBox* buttons_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QTimer* scrollTimer_;
    bool following_ = false;  // keeping the selected folder in view while levels load
    bool syncing_ = false;
};

// The installer's folder picker on the dialog above.
class QtFolderPicker : public FolderPicker {
  public:
    void setPrompt(const std::string& prompt) override { prompt_ = prompt; }
    void setCancelCaption(const std::string& cancelCaption) override {
        cancelCaption_ = cancelCaption;
    }
    void setOkCaption(const std::string& okCaption) override { okCaption_ = okCaption; }
    void setPath(const std::string& folder) override { path_ = folder; }
    std::string path() const override { return path_; }
    bool cancelled() const override { return cancelled_; }
    void show() override;
    bool setFont(const std::string& name, double pointSize) override;

    // The window the dialog belongs to, when one is shown: the dialog opens centred on it.
    void setOwner(QWidget* owner) { owner_ = owner; }

    // The dialog while show runs, else null.
    FolderPickerDialog* dialog() const { return dialog_; }

    // For tests: the next show returns at once as if the user had chosen `folder` (an empty
    // text: as if the user had cancelled), without opening the dialog.
    static void setNextDirectory(const QString& folder);

  private:
    std::string prompt_;
    std::string cancelCaption_;
    std::string okCaption_;
    std::string path_;
    bool cancelled_ = false;
    std::optional<QFont> font_;
    FolderPickerDialog* dialog_ = nullptr;
    QWidget* owner_ = nullptr;
};

}  // namespace chromaset
