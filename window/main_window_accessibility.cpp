// What assistive tools find in the window. The window is the one top-level frame, each panel a
// named panel inside it; the input boxes are named after the heading or label above them, the
// pictures and the colour strip are described as what they are, and the mask toggle says what it
// does rather than its one-letter caption. While the login screen is up, nothing behind it exists
// for them, and no event ever carries what is typed into a masked box. Nothing visible changes.

#include "window/main_window.h"

#include "window/color_fade.h"
#include "window/hyper_link.h"
#include "window/picture_box.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace ostrane {

namespace {

// The window for assistive tools: a frame whose only child, while the login screen is up, is the
// login screen.
class MainWindowAccessible final : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(MainWindow *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return locked() ? 1 : QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (!locked())
            return QAccessibleWidget::child(index);
        return index == 0 ? QAccessible::queryAccessibleInterface(mainWindow()->loginScreen) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!locked())
            return QAccessibleWidget::indexOfChild(child);
        return child && child->object() == mainWindow()->loginScreen ? 0 : -1;
    }

private:
    MainWindow *mainWindow() const { return static_cast<MainWindow *>(widget()); }
    bool locked() const { return mainWindow()->isLocked(); }
};

QAccessibleInterface *accessibleMainWindow(const QString &className, QObject *object)
{
    if (className == QLatin1String(MainWindow::staticMetaObject.className()))
        return new MainWindowAccessible(static_cast<MainWindow *>(object));
    return nullptr;
}

// Whether an event would tell assistive tools what they must not learn, or tell it out of turn.
bool withheld(QAccessibleEvent *event)
{
    static QPointer<QObject> focused;
    QObject *object = event->object();
    const QAccessible::Event type = event->type();
    if (type == QAccessible::Focus)
        focused = object;
    // What is typed into or deleted from a masked box, and what it held before, never leaves.
    if (type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated) {
        if (const auto *box = qobject_cast<TextBox *>(object); box && box->isMasked())
            return true;
    }
    // A caret that moves in a box before the box is known to have the focus would be followed
    // silently, and the box never announced.
    if ((type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged) && object != focused)
        return true;
    // While the login screen is up, nothing behind it is heard of: not the entries as they are
    // loaded, nor any other control.
    const auto *widget = qobject_cast<QWidget *>(object);
    const auto *window = widget ? qobject_cast<const MainWindow *>(widget->window()) : nullptr;
    return window && window->isLocked() && widget != window && widget != window->loginScreen &&
           !window->loginScreen->isAncestorOf(widget);
}

QAccessible::UpdateHandler nextHandler = nullptr;

void sendUnlessWithheld(QAccessibleEvent *event)
{
    if (withheld(event))
        return;
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    // Qt's own path to the platform: this handler steps aside while the event takes it.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(sendUnlessWithheld);
}

} // namespace

void MainWindow::guardAccessibility()
{
    static const bool guarded = [] {
        QAccessible::installFactory(accessibleMainWindow);
        nextHandler = QAccessible::installUpdateHandler(sendUnlessWithheld);
        return true;
    }();
    Q_UNUSED(guarded);
}

bool MainWindow::isLocked() const
{
    return !loginScreen || !loginScreen->isHidden();
}

// The tree behind the login screen appears to assistive tools once it is gone.
void MainWindow::announceUnlocked()
{
    QAccessibleEvent changed(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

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
    maintenancePanel->setAccessibleName(tr("Maintenance"));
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
