// The options panel: it takes the list's place while the master password is changed, and closes
// only when the password was typed twice alike. The master password itself is stored at unload.

#include "window/form1.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QPushButton>

namespace ostrane {

void Form1::Command5_Click()
{
    lstMain->setVisible(false);
    Frame1->setVisible(true);
}

void Form1::Command6_Click()
{
    if (Text4->text() != Text3->text()) {
        services_.showMessage(Message::critical(QStringLiteral("Warning!"),
                                                QStringLiteral("Your Passwords do not match please check them!")));
        return;
    }
    lstMain->setVisible(true);
    Frame1->setVisible(false);
}

void Form1::Command7_Click()
{
    if (Text3->PasswordChar() == QLatin1String("*")) {
        Text3->setPasswordChar(QString());
        Command7->setText(QStringLiteral("x"));
    } else if (Text3->PasswordChar().isEmpty()) {
        Text3->setPasswordChar(QStringLiteral("*"));
        Command7->setText(QStringLiteral("a"));
    }
    describeMaskToggle();
}

} // namespace ostrane
