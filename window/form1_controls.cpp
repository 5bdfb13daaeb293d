// The window's controls: what each is, where it sits, and its state when the window is created.

#include "window/form1.h"

#include "window/color_fade.h"
#include "window/hyper_link.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"
#include "window/twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ostrane {

namespace {

// Creates a child of the container, so the container owns it and deletes it. The rectangle, as
// each caller builds it with rectFromTwips, goes straight to setGeometry.
template <typename Control> Control *place(QWidget *container, const char *name, QRect twips)
{
    auto *control = new Control(container);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(twips);
    return control;
}

// A panel hides what lies behind it, so it always paints its background.
QFrame *panel(QWidget *container, const char *name, const QString &caption, QRect twips)
{
    auto *frame = place<QFrame>(container, name, twips);
    frame->setAccessibleName(caption);
    // Without a filled background, the controls placed under the panel would show through it.
    frame->setAutoFillBackground(true);
    return frame;
}

QLabel *label(QWidget *container, const char *name, const QString &caption, QRect twips)
{
    auto *control = place<QLabel>(container, name, twips);
    control->setText(caption);
    return control;
}

TextBox *textBox(QWidget *container, const char *name, const QString &text, QRect twips)
{
    auto *control = place<TextBox>(container, name, twips);
    control->setText(text);
    return control;
}

TextBox *maskedBox(QWidget *container, const char *name, QRect twips)
{
    auto *control = textBox(container, name, QString(), twips);
    // The box starts empty and shows every typed character as "*".
    control->setPasswordChar(QStringLiteral("*"));
    return control;
}

// A text box that serves as a caption: it shows its text centred and is no tab stop.
TextBox *headerBox(QWidget *container, const char *name, const QString &text, QRect twips)
{
    auto *control = textBox(container, name, text, twips);
    control->setAlignment(Qt::AlignCenter);
    // Click focus keeps Tab from ever landing on a header, while a click can still select its
    // text.
    control->setFocusPolicy(Qt::ClickFocus);
    return control;
}

// No button is a default button: Enter presses none of them.
QPushButton *button(QWidget *container, const char *name, const QString &caption, QRect twips)
{
    auto *control = place<QPushButton>(container, name, twips);
    control->setText(caption);
    // With auto-default off as well, a button that gets the focus does not become the default
    // either.
    control->setAutoDefault(false);
    control->setDefault(false);
    return control;
}

} // namespace

// Creates all the controls in one fixed order. Each panel is created before its children, and
// every helper below runs only after all the pointers it uses have been set.
void Form1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ostrane"));
    // The window's size is fixed, so the twip positions below always stay where they were placed.
    setFixedSize(pixelsFromTwips(5400), pixelsFromTwips(5100));
    setFont(windowFont()); // before the controls, so they are created with it

    // The login panel starts at the origin and is larger than the window's fixed size, so it hides
    // everything else until Command8_Click hides it.
    Frame2 = panel(this, "Frame2", QStringLiteral("Login Screen"), rectFromTwips(0, 0, 5415, 5655));
    Label6 = label(Frame2, "Label6", QStringLiteral("Enter Password"), rectFromTwips(1320, 480, 2655, 495));
    Text5 = maskedBox(Frame2, "Text5", rectFromTwips(1320, 1200, 2655, 285));
    Command8 = button(Frame2, "Command8", QStringLiteral("UnLock"), rectFromTwips(1920, 2040, 1455, 495));
    // Kept hidden, and cleared again whenever an entry is deleted.
    txtEncrypted = textBox(Frame2, "txtEncrypted", QStringLiteral("Text10"), rectFromTwips(480, 2520, 495, 285));
    txtEncrypted->setVisible(false);
    Image1 = place<QLabel>(Frame2, "Image1", rectFromTwips(2160, 3000, 960, 930));

    // Starts hidden; Command11 toggles it.
    Frame3 = panel(this, "Frame3", QString(), rectFromTwips(0, 3240, 3855, 735));
    Frame3->setVisible(false);
    Command9 = button(Frame3, "Command9", QStringLiteral("Backup PW List"), rectFromTwips(240, 120, 1215, 495));
    Command10 = button(Frame3, "Command10", QStringLiteral("Restore PW List"), rectFromTwips(2400, 120, 1215, 495));

    // The fade overlaps the list and the right-hand buttons. Because it leaves out every visible
    // sibling, it shows only in the gap between them, and not at all while the login panel covers
    // the window.
    Color_fade1 = place<ColorFade>(this, "Color_fade1", rectFromTwips(720, 1560, 3495, 1575));

    // The options panel starts hidden and has the same left, top and width as the list, so when
    // shown it covers almost all of the list.
    Frame1 = panel(this, "Frame1", QStringLiteral("Options"), rectFromTwips(0, 600, 3855, 3975));
    Frame1->setVisible(false);
    Label3 = label(Frame1, "Label3", QStringLiteral("Password"), rectFromTwips(720, 120, 2295, 255));
    Text3 = maskedBox(Frame1, "Text3", rectFromTwips(720, 360, 2295, 285));
    Command7 = button(Frame1, "Command7", QStringLiteral("a"), rectFromTwips(3240, 360, 375, 330));
    Label4 = label(Frame1, "Label4", QStringLiteral("Confirm Password"), rectFromTwips(720, 720, 2295, 255));
    Text4 = maskedBox(Frame1, "Text4", rectFromTwips(720, 960, 2295, 285));
    Command6 = button(Frame1, "Command6", QStringLiteral("Save Password"), rectFromTwips(1320, 1920, 1335, 495));
    HLink1 = place<HyperLink>(Frame1, "HLink1", rectFromTwips(120, 3120, 3615, 255));
    HLink1->setText(QStringLiteral("Email Support"));
    HLink1->url = QUrl(QStringLiteral("mailto:") + kSupportAddress);
    Label5 = label(Frame1, "Label5", tr("Ostrane, by its developers"), rectFromTwips(360, 3600, 3135, 255));

    Text6 = headerBox(this, "Text6", QStringLiteral("Program / Application Name"), rectFromTwips(0, 0, 2415, 285));
    Text8 = headerBox(this, "Text8", QStringLiteral("User Name"), rectFromTwips(2400, 0, 1575, 285));
    Text7 = headerBox(this, "Text7", QStringLiteral("Password"), rectFromTwips(3960, 0, 1455, 285));
    Text1 = textBox(this, "Text1", QString(), rectFromTwips(0, 240, 2295, 285));
    Text9 = textBox(this, "Text9", QString(), rectFromTwips(2400, 240, 1455, 285));
    Text2 = textBox(this, "Text2", QString(), rectFromTwips(3960, 240, 1455, 285));
    lstMain = place<SortedListBox>(this, "lstMain", rectFromTwips(0, 600, 3855, 3960));
    Command1 = button(this, "Command1", QStringLiteral("Add"), rectFromTwips(4080, 600, 1095, 375));
    Command2 = button(this, "Command2", QStringLiteral("Delete"), rectFromTwips(4080, 1320, 1095, 375));
    Picture1 = place<QLabel>(this, "Picture1", rectFromTwips(4320, 1920, 480, 480));
    // Unlike the other labels, this picture can hold the focus, so Tab stops on it.
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Command5 = button(this, "Command5", QStringLiteral("Options"), rectFromTwips(4080, 2640, 1095, 375));
    Command11 = button(this, "Command11", QStringLiteral("Maintainance"), rectFromTwips(4080, 3360, 1095, 375));
    Command4 = button(this, "Command4", QStringLiteral("Exit"), rectFromTwips(4080, 4080, 1095, 375));
    Text11 = headerBox(this, "Text11", QStringLiteral("Selected Password :"), rectFromTwips(120, 4680, 1695, 285));
    Text10 = textBox(this, "Text10", QString(), rectFromTwips(1920, 4680, 1935, 285));
    Command3 = button(this, "Command3", QStringLiteral("Copy PW"), rectFromTwips(4080, 4680, 1095, 375));

    // The stacking and tab order need every control to exist. describeForScreenReaders reads the
    // header texts, so it must run after they are set.
    setStackingOrder();
    setTabOrder();
    applyAppearance();
    describeForScreenReaders();
    // The password box has the focus when the window opens.
    Text5->setFocus();
}

// Where two siblings overlap, the one listed first is drawn over the other and takes the mouse.
void Form1::setStackingOrder()
{
    // The first list holds the window's direct children; the others hold the children of Frame2,
    // Frame3 and Frame1 in that order. Each list only orders siblings.
    const QList<QList<QWidget *>> frontToBack = {
        {Frame2, Frame3,  Color_fade1, Frame1, Command5, Picture1, Command4, Command2, Command1, Text2,
         Text1,  lstMain, Text6,       Text7,  Text9,    Text8,    Text10,   Command3, Text11,   Command11},
        {Command8, Text5, txtEncrypted, Image1, Label6},
        {Command10, Command9},
        {Command7, HLink1, Command6, Text4, Text3, Label5, Label4, Label3},
    };
    for (const auto &siblings : frontToBack) {
        // Raising puts a widget on top, so raising from the back to the front leaves the
        // first-listed widget frontmost. For {Command10, Command9}, Command9 is raised first and
        // Command10 ends up over it.
        for (auto it = siblings.crbegin(); it != siblings.crend(); ++it)
            (*it)->raise();
    }
}

void Form1::setTabOrder()
{
    // The order is fixed, and panels and their children are interleaved with the main controls.
    const QList<QWidget *> order = {
        Text5,  lstMain,  Text1,    Text2,       Command1, Command2, Command4,  Picture1, Command5,
        Frame1, Label3,   Text3,    Label4,      Text4,    Command6, Label5,    HLink1,   Command7,
        Frame2, Label6,   Command8, Color_fade1, Text6,    Text7,    Text8,     Text9,    txtEncrypted,
        Text10, Command3, Text11,   Command11,   Frame3,   Command9, Command10,
    };
    // Every control that can hold the focus takes its place, the header boxes too: Tab never stops
    // on them, but from one that was clicked it goes on to the next control in this order.
    QWidget *previous = nullptr;
    for (QWidget *control : order) {
        // Labels, frames and the fade cannot take the focus, so they are left out of the chain.
        // Their neighbours are then linked directly: Command5 links to Text3, skipping Frame1 and
        // Label3.
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace ostrane
