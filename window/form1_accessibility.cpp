// What a screen reader says of each control: the input boxes are named after the heading or
// label above them, the pictures and the colour strip are described as what they are, and the
// mask toggle says what it does rather than its one-letter caption. Nothing visible changes.

#include "window/form1.h"

#include "window/color_fade.h"
#include "window/hyper_link.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QLabel>
#include <QPushButton>

namespace ostrane {

void Form1::describeForScreenReaders()
{
    const auto name = [](QWidget *control, const QString &accessibleName, const QString &description = {}) {
        control->setAccessibleName(accessibleName);
        if (!description.isEmpty())
            control->setAccessibleDescription(description);
    };
    name(Text5, tr("Master Password"), tr("Type the master password, then press UnLock."));
    name(Text1, tr("Program / Application Name"));
    name(Text9, tr("User Name"));
    name(Text2, tr("Password"));
    name(Text10, tr("Selected Password"), tr("The password of the entry chosen in the list."));
    name(Text3, tr("Master Password"));
    name(Text4, tr("Confirm Master Password"));
    name(lstMain, tr("Passwords"), tr("Each entry: program or application name, user name and password."));
    for (TextBox *header : {Text6, Text7, Text8, Text11})
        name(header, header->text(), tr("Column heading"));
    name(Picture1, tr("Padlock"), tr("A picture of an open padlock."));
    name(Image1, tr("Key pattern"), tr("A picture of keys."));
    name(Color_fade1, tr("Colour strip"), tr("A strip fading from red to magenta, for decoration."));
    // The link names itself after its caption.
    HLink1->setAccessibleDescription(tr("Writes an e-mail to %1.").arg(kSupportAddress));
    describeMaskToggle();
}

void Form1::describeMaskToggle()
{
    Command7->setAccessibleName(Text3->PasswordChar().isEmpty() ? tr("Mask Master Password")
                                                                : tr("Show Master Password"));
}

} // namespace ostrane
