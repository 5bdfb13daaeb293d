// The window's controls: what each is, where it sits, and its state when the window is created.

#include "window/main_window.h"

#include "window/color_fade.h"
#include "window/hyper_link.h"
#include "window/panel.h"
#include "window/picture_box.h"
#include "window/screen_reader_notice.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"
#include "window/twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace ostrane {

namespace {

// Creates the control as a child of `container`, so Qt deletes it with its container. It sets the
// object name and the geometry, which the call sites have already converted from twips.
template <typename Control> Control *place(QWidget *container, const char *name, QRect twips)
{
    auto *control = new Control(container);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(twips);
    return control;
}

QFrame *panel(QWidget *container, const char *name, const QString &caption, QRect twips)
{
    // The `Panel` is handed back as a `QFrame`, so callers see only frame members. The caption is
    // set through `Panel` before that.
    auto *frame = place<Panel>(container, name, twips);
    frame->setCaption(caption);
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

// A text box that shows a password in clear: its text leaves by no door of the box's own.
TextBox *passwordShownBox(QWidget *container, const char *name, QRect twips)
{
    auto *control = textBox(container, name, QString(), twips);
    control->setHoldsPassword();
    return control;
}

TextBox *maskedBox(QWidget *container, const char *name, QRect twips)
{
    auto *control = textBox(container, name, QString(), twips);
    // Every masked box shows `*` for each character. `toggleMasterPasswordMask` switches between
    // `*` and an empty password character on the master password box.
    control->setPasswordChar(QStringLiteral("*"));
    return control;
}

// A text box that serves as a caption: it shows its text centred and is no tab stop.
TextBox *headerBox(QWidget *container, const char *name, const QString &text, QRect twips)
{
    auto *control = textBox(container, name, text, twips);
    control->setAlignment(Qt::AlignCenter);
    control->setFocusPolicy(Qt::ClickFocus);
    return control;
}

// No button is a default button: Enter presses none of them.
QPushButton *button(QWidget *container, const char *name, const QString &caption, QRect twips)
{
    auto *control = place<QPushButton>(container, name, twips);
    control->setText(caption);
    // Both calls are needed. With `autoDefault` off, a button does not become the default when it
    // gets the focus. With `default` off, it is not the default from the start.
    control->setAutoDefault(false);
    control->setDefault(false);
    return control;
}

} // namespace

// Builds every control in place, then orders and describes them. The steps after the last control
// name every member, so they must run after all controls exist.
void MainWindow::createControls()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Ostrane"));
    // The window cannot be resized. The twips sizes below are laid out within this fixed area.
    setFixedSize(pixelsFromTwips(5400), pixelsFromTwips(5100));
    setFont(windowFont()); // before the controls, so they are created with it

    // The login screen starts at the origin and is larger than the window on both sides, so it
    // covers every other control. It is first in the front-to-back order, and `unlock` hides it.
    loginScreen = panel(this, "loginScreen", QStringLiteral("Login Screen"), rectFromTwips(0, 0, 5415, 5655));
    loginPrompt =
        label(loginScreen, "loginPrompt", QStringLiteral("Enter Password"), rectFromTwips(1320, 480, 2655, 495));
    loginPasswordBox = maskedBox(loginScreen, "loginPasswordBox", rectFromTwips(1320, 1200, 2655, 285));
    unlockButton = button(loginScreen, "unlockButton", QStringLiteral("UnLock"), rectFromTwips(1920, 2040, 1455, 495));
    // Hidden from creation. `deleteChosenEntry` clears it along with the chosen password box.
    hiddenEncryptedBox =
        textBox(loginScreen, "hiddenEncryptedBox", QStringLiteral("Text10"), rectFromTwips(480, 2520, 495, 285));
    hiddenEncryptedBox->setVisible(false);
    keyPicture = place<QLabel>(loginScreen, "keyPicture", rectFromTwips(2160, 3000, 960, 930));

    // Hidden until `toggleMaintenancePanel` shows it. `backUpList` and `restoreList` hide it again
    // when they finish.
    maintenancePanel = panel(this, "maintenancePanel", QString(), rectFromTwips(0, 3240, 3855, 735));
    maintenancePanel->setVisible(false);
    backupButton =
        button(maintenancePanel, "backupButton", QStringLiteral("Backup PW List"), rectFromTwips(240, 120, 1215, 495));
    restoreButton = button(maintenancePanel, "restoreButton", QStringLiteral("Restore PW List"),
                           rectFromTwips(2400, 120, 1215, 495));

    colorFade = place<ColorFade>(this, "colorFade", rectFromTwips(720, 1560, 3495, 1575));

    // Has the same left, top and width as `entryList`. `openOptions` hides the list and shows this
    // panel, and `saveMasterPassword` swaps them back only when both boxes match.
    optionsPanel = panel(this, "optionsPanel", QStringLiteral("Options"), rectFromTwips(0, 600, 3855, 3975));
    optionsPanel->setVisible(false);
    masterPasswordLabel =
        label(optionsPanel, "masterPasswordLabel", QStringLiteral("Password"), rectFromTwips(720, 120, 2295, 255));
    // Starts empty. `load` fills it from the stored setting, and `unlock` compares the login box
    // against it.
    masterPasswordBox = maskedBox(optionsPanel, "masterPasswordBox", rectFromTwips(720, 360, 2295, 285));
    // The caption `a` goes with a masked box. `toggleMasterPasswordMask` sets it to `x` while the
    // password shows in clear.
    maskToggleButton =
        button(optionsPanel, "maskToggleButton", QStringLiteral("a"), rectFromTwips(3240, 360, 375, 330));
    confirmPasswordLabel = label(optionsPanel, "confirmPasswordLabel", QStringLiteral("Confirm Password"),
                                 rectFromTwips(720, 720, 2295, 255));
    confirmPasswordBox = maskedBox(optionsPanel, "confirmPasswordBox", rectFromTwips(720, 960, 2295, 285));
    savePasswordButton = button(optionsPanel, "savePasswordButton", QStringLiteral("Save Password"),
                                rectFromTwips(1320, 1920, 1335, 495));
    supportLink = place<HyperLink>(optionsPanel, "supportLink", rectFromTwips(120, 3120, 3615, 255));
    supportLink->setText(QStringLiteral("Email Support"));
    // The link opens a mail to `kSupportAddress` through a `mailto:` URL.
    supportLink->url = QUrl(QStringLiteral("mailto:") + kSupportAddress);
    creditLabel =
        label(optionsPanel, "creditLabel", tr("Ostrane, by its developers"), rectFromTwips(360, 3600, 3135, 255));

    programHeader =
        headerBox(this, "programHeader", QStringLiteral("Program / Application Name"), rectFromTwips(0, 0, 2415, 285));
    userHeader = headerBox(this, "userHeader", QStringLiteral("User Name"), rectFromTwips(2400, 0, 1575, 285));
    passwordHeader = headerBox(this, "passwordHeader", QStringLiteral("Password"), rectFromTwips(3960, 0, 1455, 285));
    // These three boxes feed `addEntry`, which requires a program and a password, composes one
    // entry line, and clears all three.
    programBox = textBox(this, "programBox", QString(), rectFromTwips(0, 240, 2295, 285));
    userBox = textBox(this, "userBox", QString(), rectFromTwips(2400, 240, 1455, 285));
    passwordBox = passwordShownBox(this, "passwordBox", rectFromTwips(3960, 240, 1455, 285));
    entryList = place<SortedListBox>(this, "entryList", rectFromTwips(0, 600, 3855, 3960));
    addButton = button(this, "addButton", QStringLiteral("Add"), rectFromTwips(4080, 600, 1095, 375));
    deleteButton = button(this, "deleteButton", QStringLiteral("Delete"), rectFromTwips(4080, 1320, 1095, 375));
    padlockPicture = place<PictureBox>(this, "padlockPicture", rectFromTwips(4320, 1920, 480, 480));
    optionsButton = button(this, "optionsButton", QStringLiteral("Options"), rectFromTwips(4080, 2640, 1095, 375));
    maintenanceButton =
        button(this, "maintenanceButton", QStringLiteral("Maintainance"), rectFromTwips(4080, 3360, 1095, 375));
    exitButton = button(this, "exitButton", QStringLiteral("Exit"), rectFromTwips(4080, 4080, 1095, 375));
    chosenPasswordHeader = headerBox(this, "chosenPasswordHeader", QStringLiteral("Selected Password :"),
                                     rectFromTwips(120, 4680, 1695, 285));
    // `showChosenEntry` fills this box with the last space-separated field of the chosen entry
    // line. `copyPasswordButton` copies whatever the box holds.
    chosenPasswordBox = passwordShownBox(this, "chosenPasswordBox", rectFromTwips(1920, 4680, 1935, 285));
    copyPasswordButton =
        button(this, "copyPasswordButton", QStringLiteral("Copy PW"), rectFromTwips(4080, 4680, 1095, 375));

    // The notice is parented to the window but gets no geometry. Entry and lock commands announce
    // through it.
    notice = new ScreenReaderNotice(this);

    setStackingOrder();
    setTabOrder();
    applyAppearance();
    describeForScreenReaders();
    // The user starts at the login box, which also heads the tab order.
    loginPasswordBox->setFocus();
}

// Where two siblings overlap, the one listed first is drawn over the other and takes the mouse.
void MainWindow::setStackingOrder()
{
    // Each inner list holds the children of one parent: the window, then `loginScreen`,
    // `maintenancePanel` and `optionsPanel`. Raising only reorders siblings, so each list is
    // ordered on its own.
    const QList<QList<QWidget *>> frontToBack = {
        {loginScreen,          maintenancePanel, colorFade, optionsPanel, optionsButton,     padlockPicture,
         exitButton,           deleteButton,     addButton, passwordBox,  programBox,        entryList,
         programHeader,        passwordHeader,   userBox,   userHeader,   chosenPasswordBox, copyPasswordButton,
         chosenPasswordHeader, maintenanceButton},
        {unlockButton, loginPasswordBox, hiddenEncryptedBox, keyPicture, loginPrompt},
        {restoreButton, backupButton},
        {maskToggleButton, supportLink, savePasswordButton, confirmPasswordBox, masterPasswordBox, creditLabel,
         confirmPasswordLabel, masterPasswordLabel},
    };
    for (const auto &siblings : frontToBack) {
        // `raise` puts a widget on top of its siblings, so the list is walked back to front. For
        // `{A, B, C}`, C is raised, then B, then A, which leaves A frontmost and C behind both.
        for (auto it = siblings.crbegin(); it != siblings.crend(); ++it)
            (*it)->raise();
    }
}

void MainWindow::setTabOrder()
{
    // The order crosses panels: after `optionsButton` it runs through the options panel, then the
    // login screen, the header and entry boxes, and the maintenance panel.
    const QList<QWidget *> order = {
        loginPasswordBox,
        entryList,
        programBox,
        passwordBox,
        addButton,
        deleteButton,
        exitButton,
        padlockPicture,
        optionsButton,
        optionsPanel,
        masterPasswordLabel,
        masterPasswordBox,
        confirmPasswordLabel,
        confirmPasswordBox,
        savePasswordButton,
        creditLabel,
        supportLink,
        maskToggleButton,
        loginScreen,
        loginPrompt,
        unlockButton,
        colorFade,
        programHeader,
        passwordHeader,
        userHeader,
        userBox,
        hiddenEncryptedBox,
        chosenPasswordBox,
        copyPasswordButton,
        chosenPasswordHeader,
        maintenanceButton,
        maintenancePanel,
        backupButton,
        restoreButton,
    };
    // Every control that can hold the focus takes its place, the header boxes too: Tab never stops
    // on them, but from one that was clicked it goes on to the next control in this order.
    QWidget *previous = nullptr;
    for (QWidget *control : order) {
        // Controls that cannot take the focus are left out of the chain. A plain `QLabel` defaults
        // to `NoFocus`, so labels such as `loginPrompt` are skipped, and the next focusable
        // control links straight to the previous one.
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        // Each focusable control is linked after the last focusable one before it. The first has
        // no predecessor and only becomes `previous`.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace ostrane
