// What a screen reader finds in the window, through Qt's accessibility interfaces (the same ones
// AT-SPI serves on Linux).

#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"
#include "window/main_window.h"
#include "window/sorted_list_box.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

using namespace ostrane;

namespace {

QAccessibleInterface *accessibleOf(MainWindow &window, const QString &name)
{
    QWidget *control = window.findChild<QWidget *>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)

class TestMainWindowAccessibility : public QObject {
    Q_OBJECT
private slots:
    void controlsAreNamed_data();
    void controlsAreNamed();
    void everyControlThatTakesTheFocusHasAName();
    void masterPasswordBoxesArePasswordText();
    void listExposesItsEntries();
    void linkCanBePressed();
};

void TestMainWindowAccessibility::controlsAreNamed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    const auto row = [](const char *control, const char *name, QAccessible::Role role) {
        QTest::newRow(control) << control << name << role;
    };
    row("loginPasswordBox", "Master Password", QAccessible::EditableText);
    row("programBox", "Program / Application Name", QAccessible::EditableText);
    row("userBox", "User Name", QAccessible::EditableText);
    row("passwordBox", "Password", QAccessible::EditableText);
    row("chosenPasswordBox", "Selected Password", QAccessible::EditableText);
    row("masterPasswordBox", "Master Password", QAccessible::EditableText);
    row("confirmPasswordBox", "Confirm Master Password", QAccessible::EditableText);
    row("programHeader", "Program / Application Name", QAccessible::EditableText);
    row("chosenPasswordHeader", "Selected Password :", QAccessible::EditableText);
    row("unlockButton", "UnLock", QAccessible::Button);
    row("addButton", "Add", QAccessible::Button);
    row("copyPasswordButton", "Copy PW", QAccessible::Button);
    row("maintenanceButton", "Maintainance", QAccessible::Button);
    row("maskToggleButton", "Show Master Password", QAccessible::Button);
    row("supportLink", "Email Support", QAccessible::Link);
    row("entryList", "Passwords", QAccessible::List);
    row("padlockPicture", "Padlock", QAccessible::Graphic);
    row("colorFade", "Colour strip", QAccessible::Client);
}

void TestMainWindowAccessibility::controlsAreNamed()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    RecordingServices services;
    MainWindow window(services);
    QAccessibleInterface *accessible = accessibleOf(window, control);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
}

void TestMainWindowAccessibility::everyControlThatTakesTheFocusHasAName()
{
    RecordingServices services;
    MainWindow window(services);
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (control->focusPolicy() == Qt::NoFocus || control->objectName().isEmpty() || control->isHidden())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(control->objectName()));
    }
}

void TestMainWindowAccessibility::masterPasswordBoxesArePasswordText()
{
    RecordingServices services;
    services.settings.insert(RecordingServices::settingName(MainWindow::kMasterPasswordSetting), "hunter2");
    MainWindow window(services);
    window.confirmPasswordBox->setText("hunter2");
    window.loginPasswordBox->setText("hunter2");
    for (const char *name : {"masterPasswordBox", "confirmPasswordBox", "loginPasswordBox"}) {
        QAccessibleInterface *accessible = accessibleOf(window, name);
        QVERIFY2(accessible->state().passwordEdit, name);
        QVERIFY2(!accessible->text(QAccessible::Value).contains("hunter2"), name);
    }
    // Shown in clear, the master password box says so, and the toggle says what it does next.
    window.toggleMasterPasswordMask();
    QVERIFY(!accessibleOf(window, "masterPasswordBox")->state().passwordEdit);
    QCOMPARE(accessibleOf(window, "maskToggleButton")->text(QAccessible::Name), QStringLiteral("Mask Master Password"));
    window.toggleMasterPasswordMask();
    QVERIFY(accessibleOf(window, "masterPasswordBox")->state().passwordEdit);
    QCOMPARE(accessibleOf(window, "maskToggleButton")->text(QAccessible::Name), QStringLiteral("Show Master Password"));
}

void TestMainWindowAccessibility::listExposesItsEntries()
{
    const QStringList entries = {"Bank : me : 1", "Mail : you : 2"};
    RecordingServices services;
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileOf(entries));
    MainWindow window(services);
    windowdriving::showUnlocked(window);
    QAccessibleInterface *list = accessibleOf(window, "entryList");
    QCOMPARE(list->childCount(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(list->child(i)->text(QAccessible::Name), entries[i]);
}

void TestMainWindowAccessibility::linkCanBePressed()
{
    RecordingServices services;
    MainWindow window(services);
    QAccessibleInterface *link = accessibleOf(window, "supportLink");
    QVERIFY(link->actionInterface());
    QCOMPARE(link->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(services.openedUrls, QList<QUrl>{QUrl("mailto:support@ostrane.example")});
}

QTEST_MAIN(TestMainWindowAccessibility)
#include "test_main_window_accessibility.moc"
