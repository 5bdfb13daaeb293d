// The lock screen: the right master password removes it for the rest of the run; a wrong one
// ends the program through the normal shut-down.

#include "window/main_window.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>

namespace ostrane {

void MainWindow::unlock()
{
    if (loginPasswordBox->text() != masterPasswordBox->text()) {
        services_.showMessage(
            Message::exclamation(QStringLiteral("Wrong Password"),
                                 QStringLiteral("You have entered the wrong password! Ostrane will now shut down.")));
        close();
        return;
    }
    loginScreen->setVisible(false);
    announceUnlocked();
    // The button that had the focus is gone with the login screen; the list comes next in the
    // tab order.
    entryList->setFocus(Qt::OtherFocusReason);
}

} // namespace ostrane
