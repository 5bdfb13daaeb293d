// What a screen reader finds in the window, through Qt's accessibility interfaces (the same ones
// AT-SPI serves on Linux).

#include "runtime/recording_services.h"
#include "support/form_driving.h"
#include "support/stored_line.h"
#include "window/form1.h"
#include "window/sorted_list_box.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

using namespace ostrane;

namespace {

// Gives nullptr when no child has that object name; callers that use the result without checking
// rely on the name existing.
QAccessibleInterface *accessibleOf(Form1 &form, const QString &name)
{
    QWidget *control = form.findChild<QWidget *>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

} // namespace

// Lets QAccessible::Role be a QTest data column.
Q_DECLARE_METATYPE(QAccessible::Role)

class TestForm1Accessibility : public QObject {
    Q_OBJECT
private slots:
    void controlsAreNamed_data();
    void controlsAreNamed();
    void everyControlThatTakesTheFocusHasAName();
    void masterPasswordBoxesArePasswordText();
    void listExposesItsEntries();
    void linkCanBePressed();
};

// Each row gives an object name, the name a screen reader must read out, and the role it must
// report.
void TestForm1Accessibility::controlsAreNamed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    const auto row = [](const char *control, const char *name, QAccessible::Role role) {
        QTest::newRow(control) << control << name << role;
    };
    row("Text5", "Master Password", QAccessible::EditableText);
    row("Text1", "Program / Application Name", QAccessible::EditableText);
    row("Text9", "User Name", QAccessible::EditableText);
    row("Text2", "Password", QAccessible::EditableText);
    row("Text10", "Selected Password", QAccessible::EditableText);
    row("Text3", "Master Password", QAccessible::EditableText);
    row("Text4", "Confirm Master Password", QAccessible::EditableText);
    row("Text6", "Program / Application Name", QAccessible::EditableText);
    row("Text11", "Selected Password :", QAccessible::EditableText);
    row("Command8", "UnLock", QAccessible::Button);
    row("Command1", "Add", QAccessible::Button);
    row("Command3", "Copy PW", QAccessible::Button);
    row("Command11", "Maintainance", QAccessible::Button);
    row("Command7", "Show Master Password", QAccessible::Button);
    row("HLink1", "Email Support", QAccessible::Link);
    row("lstMain", "Passwords", QAccessible::List);
    row("Picture1", "Padlock", QAccessible::Graphic);
    // The colour strip reports a plain client area, not a graphic.
    row("Color_fade1", "Colour strip", QAccessible::Client);
}

void TestForm1Accessibility::controlsAreNamed()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    RecordingServices services;
    Form1 form(services);
    QAccessibleInterface *accessible = accessibleOf(form, control);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), role);
}

void TestForm1Accessibility::everyControlThatTakesTheFocusHasAName()
{
    RecordingServices services;
    Form1 form(services);
    // Every descendant widget is checked, not only the table's; widgets that take no focus, have
    // no object name or are hidden are skipped.
    for (QWidget *control : form.findChildren<QWidget *>()) {
        if (control->focusPolicy() == Qt::NoFocus || control->objectName().isEmpty() || control->isHidden())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(control->objectName()));
    }
}

void TestForm1Accessibility::masterPasswordBoxesArePasswordText()
{
    RecordingServices services;
    // The stored master password and the text typed below are the same, so a box that exposed its
    // text as its value would show it.
    services.settings.insert(RecordingServices::settingName(Form1::kMasterPasswordSetting), "hunter2");
    Form1 form(services);
    form.Text4->setText("hunter2");
    form.Text5->setText("hunter2");
    for (const char *name : {"Text3", "Text4", "Text5"}) {
        QAccessibleInterface *accessible = accessibleOf(form, name);
        QVERIFY2(accessible->state().passwordEdit, name);
        // A password edit must not expose its text through the Value property.
        QVERIFY2(!accessible->text(QAccessible::Value).contains("hunter2"), name);
    }
    // Shown in clear, the master password box says so, and the toggle says what it does next.
    form.Command7_Click();
    QVERIFY(!accessibleOf(form, "Text3")->state().passwordEdit);
    // After one toggle, the toggle's name says what the next click will do, so it flips back with
    // the second click.
    QCOMPARE(accessibleOf(form, "Command7")->text(QAccessible::Name), QStringLiteral("Mask Master Password"));
    form.Command7_Click();
    QVERIFY(accessibleOf(form, "Text3")->state().passwordEdit);
    QCOMPARE(accessibleOf(form, "Command7")->text(QAccessible::Name), QStringLiteral("Show Master Password"));
}

void TestForm1Accessibility::listExposesItsEntries()
{
    const QStringList entries = {"Bank : me : 1", "Mail : you : 2"};
    RecordingServices services;
    // The list file holds two entries before the form is built.
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileOf(entries));
    Form1 form(services);
    // Shows the form and hides Frame2 instead of typing the master password, so the list is
    // reachable.
    formdriving::showUnlocked(form);
    QAccessibleInterface *list = accessibleOf(form, "lstMain");
    QCOMPARE(list->childCount(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(list->child(i)->text(QAccessible::Name), entries[i]);
}

void TestForm1Accessibility::linkCanBePressed()
{
    RecordingServices services;
    Form1 form(services);
    QAccessibleInterface *link = accessibleOf(form, "HLink1");
    // The link offers press as its only action, and pressing it through the interface opens the
    // same support mail URL as a click does.
    QVERIFY(link->actionInterface());
    QCOMPARE(link->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(services.openedUrls, QList<QUrl>{QUrl("mailto:support@ostrane.example")});
}

QTEST_MAIN(TestForm1Accessibility)
#include "test_form1_accessibility.moc"
