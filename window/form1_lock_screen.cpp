// The lock screen: the right master password removes it for the rest of the run; a wrong one
// ends the program through the normal shut-down.

#include "window/form1.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>

namespace ostrane {

void Form1::Command8_Click()
{
    if (Text5->text() != Text3->text()) {
        services_.showMessage(
            Message::exclamation(QStringLiteral("Wrong Password"),
                                 QStringLiteral("You have entered the wrong password! Ostrane will now shut down.")));
        close();
        return;
    }
    Frame2->setVisible(false);
    // The button that had the focus is gone with the login screen; the list comes next in the
    // tab order.
    lstMain->setFocus(Qt::OtherFocusReason);
}

} // namespace ostrane
