// What a screen reader says of each control: the input boxes are named after the heading or
// label above them, the pictures and the colour strip are described as what they are, and the
// mask toggle says what it does rather than its one-letter caption. Nothing visible changes.

#include "window/main_window.h"

#include "window/color_fade.h"
#include "window/hyper_link.h"
#include "window/picture_box.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QLabel>
#include <QPushButton>

namespace ostrane {

void MainWindow::describeForScreenReaders()
{
    const auto name = [](QWidget *control, const QString &accessibleName, const QString &description = {}) {
        control->setAccessibleName(accessibleName);
        if (!description.isEmpty())
            control->setAccessibleDescription(description);
    };
    name(loginPasswordBox, tr("Master Password"), tr("Type the master password, then press UnLock."));
    name(programBox, tr("Program / Application Name"));
    name(userBox, tr("User Name"));
    name(passwordBox, tr("Password"));
    name(chosenPasswordBox, tr("Selected Password"), tr("The password of the entry chosen in the list."));
    name(masterPasswordBox, tr("Master Password"));
    name(confirmPasswordBox, tr("Confirm Master Password"));
    name(entryList, tr("Passwords"), tr("Each entry: program or application name, user name and password."));
    for (TextBox *header : {programHeader, passwordHeader, userHeader, chosenPasswordHeader})
        name(header, header->text(), tr("Column heading"));
    name(padlockPicture, tr("Padlock"), tr("A picture of an open padlock."));
    name(keyPicture, tr("Key pattern"), tr("A picture of keys."));
    name(colorFade, tr("Colour strip"), tr("A strip fading from red to magenta, for decoration."));
    // The link names itself after its caption.
    supportLink->setAccessibleDescription(tr("Writes an e-mail to %1.").arg(kSupportAddress));
    describeMaskToggle();
}

void MainWindow::describeMaskToggle()
{
    maskToggleButton->setAccessibleName(masterPasswordBox->PasswordChar().isEmpty() ? tr("Mask Master Password")
                                                                                    : tr("Show Master Password"));
}

} // namespace ostrane
