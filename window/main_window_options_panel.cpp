// The options panel: it takes the list's place while the master password is changed, and closes
// only when the password was typed twice alike. The master password itself is stored at unload.

#include "window/main_window.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QPushButton>

namespace ostrane {

void MainWindow::openOptions()
{
    entryList->setVisible(false);
    optionsPanel->setVisible(true);
}

void MainWindow::saveMasterPassword()
{
    if (confirmPasswordBox->text() != masterPasswordBox->text()) {
        services_.showMessage(Message::critical(QStringLiteral("Warning!"),
                                                QStringLiteral("Your Passwords do not match please check them!")));
        return;
    }
    changeRecord_.recordMasterPassword(masterPasswordBox->text());
    entryList->setVisible(true);
    optionsPanel->setVisible(false);
}

void MainWindow::toggleMasterPasswordMask()
{
    if (masterPasswordBox->PasswordChar() == QLatin1String("*")) {
        masterPasswordBox->setPasswordChar(QString());
        maskToggleButton->setText(QStringLiteral("x"));
    } else if (masterPasswordBox->PasswordChar().isEmpty()) {
        masterPasswordBox->setPasswordChar(QStringLiteral("*"));
        maskToggleButton->setText(QStringLiteral("a"));
    }
    describeMaskToggle();
}

} // namespace ostrane
