// SPDX-License-Identifier: MIT
#include "ui/wait_window.h"

#include "ui/twips.h"

namespace chromaset {

// Builds the wait window with fixed texts and places given in twips; the labels and the button are
// children of the dialog, which frees them.
WaitWindow::WaitWindow()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("waiticcCopy"));
    setWindowTitle(QStringLiteral("Icc Installer"));

    loadingLabel_ = new QLabel(QStringLiteral("Loading ICC Profiles, Please wait..."), this);
    loadingLabel_->setObjectName(QStringLiteral("Label1"));
    placeInTwips(loadingLabel_, {120, 360, 5775, 375});

    copyingLabel_ = new QLabel(QStringLiteral("Copying ICC folder"), this);
    copyingLabel_->setObjectName(QStringLiteral("Label2"));
    placeInTwips(copyingLabel_, {120, 960, 5775, 375});

    // The window's cancel button: a dialog answers Esc with reject(), as this button does.
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    // Buttons in a dialog are otherwise auto-default, and Enter could then press Cancel.
    cancelButton_->setAutoDefault(false);
    // In pixels this is 320, 104, 80 by 23; the height 340 / 15 = 22.67 is rounded.
    placeInTwips(cancelButton_, {4800, 1560, 1200, 340});
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // 6120 by 2175 twips give 408 by 145 pixels.
    setFixedSize(twipsToPixels(6120), twipsToPixels(2175));
}

}  // namespace chromaset
