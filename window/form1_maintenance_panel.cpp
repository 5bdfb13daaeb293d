// The maintenance panel: back the list up to the backup file, or restore it from there.

#include "window/form1.h"

#include "window/sorted_list_box.h"

#include <QFrame>

namespace ostrane {

void Form1::Command11_Click()
{
    Frame3->setVisible(!Frame3->isVisible());
}

void Form1::Command9_Click()
{
    if (!listFile_.write(lstMain->items()) || !listFile_.backUp())
        return;
    services_.showMessage(
        Message::information(QStringLiteral("Success!"), QStringLiteral("Password List has been backed up!")));
    Frame3->setVisible(false);
}

void Form1::Command10_Click()
{
    if (!listFile_.restore())
        return;
    lstMain->Clear();
    // A restored list file that could not be read whole was reported by the read instead.
    if (readListFileIntoList()) {
        services_.showMessage(
            Message::information(QStringLiteral("Success!"), QStringLiteral("Password List has been restored!")));
    }
    Frame3->setVisible(false);
}

} // namespace ostrane
