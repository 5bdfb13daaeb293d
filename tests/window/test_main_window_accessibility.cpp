// What a screen reader finds in the window, through Qt's accessibility interfaces (the same ones
// AT-SPI serves on Linux).

#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"
#include "window/main_window.h"
#include "window/sorted_list_box.h"

#include <QAccessible>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace ostrane;

namespace {

// Every accessibility event that reaches the platform, as Qt would send it on.
struct SentEvent {
    // A QPointer turns null if the object is destroyed after the event is recorded, so later reads
    // of a recorded event never touch a deleted widget.
    QPointer<QObject> object;
    QAccessible::Event type;
    QString text; // what a text event carries: inserted, removed or both
};
// Shared by every test in this file, because recordEvent is installed only once. Each test clears
// it just before delivering the events it means to count.
QList<SentEvent> sent;

// Keeps the event's object and type, plus the text of the three text-event kinds. An update event
// stores the removed text followed by the inserted text, so replacing "Qx" with "Z" records "QxZ".
// Any other kind records an empty string.
void recordEvent(QAccessibleEvent *event)
{
    QString text;
    if (event->type() == QAccessible::TextInserted)
        text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
    else if (event->type() == QAccessible::TextRemoved)
        text = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated)
        text = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved() +
               static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
    sent.append({event->object(), event->type(), text});
}

// Hands an event to the handler the window installed, as Qt does while an assistive tool listens
// (on the offscreen platform none does, so Qt itself would drop it).
void deliver(QAccessibleEvent *event)
{
    // Qt offers no getter for the current handler. Installing nullptr returns the handler that was
    // in place, and the next line puts it straight back.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(installed);
    // The installed handler must be the window's own and not recordEvent itself; otherwise nothing
    // would be filtered. A failed check here returns from deliver only, but it still marks the
    // test failed.
    QVERIFY(installed && installed != recordEvent);
    // Calling the handler directly skips Qt's check for a listening tool. Whatever the window's
    // handler lets through then arrives in recordEvent.
    installed(event);
}

// Everything an assistive tool can read below `node`: names, values and descriptions.
QStringList everythingReadable(QAccessibleInterface *node)
{
    // Walks the tree depth first, collecting the node's name, value and description, then the
    // node's full text (characters 0 to characterCount) when it has a text interface. Empty
    // strings are kept as they come.
    QStringList found;
    for (const auto kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        found.append(node->text(kind));
    if (QAccessibleTextInterface *text = node->textInterface())
        found.append(text->text(0, text->characterCount()));
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            found.append(everythingReadable(child));
    }
    return found;
}

// Returns nullptr when no child widget has that objectName. Only controlsAreNamed checks for this
// before using the result.
QAccessibleInterface *accessibleOf(MainWindow &window, const QString &name)
{
    QWidget *control = window.findChild<QWidget *>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

} // namespace

// Lets QAccessible::Role serve as a QTest data column, for addColumn and QFETCH in
// controlsAreNamed.
Q_DECLARE_METATYPE(QAccessible::Role)

class TestMainWindowAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lockedWindowShowsOnlyTheLoginScreen();
    void panelsAreNamedPanelsInsideTheWindow_data();
    void panelsAreNamedPanelsInsideTheWindow();
    void maskedBoxesSendNoText_data();
    void maskedBoxesSendNoText();
    void nothingBehindTheLoginScreenSendsEvents();
    void controlsAreNamed_data();
    void controlsAreNamed();
    void everyControlThatTakesTheFocusHasAName();
    void masterPasswordBoxesArePasswordText();
    void listExposesItsEntries();
    void linkCanBePressed();
};

// Runs once, before any window exists. The test's handler therefore sits in place first, and the
// window's handler, installed later over it, forwards to it.
void TestMainWindowAccessibility::initTestCase()
{
    // The window's guard, installed with the first window, passes what it lets through on to this.
    QAccessible::installUpdateHandler(recordEvent);
}

// While locked, the window's accessible tree has one child, the login screen. Neither the entry
// list nor any text below it, such as an entry's program or password, can be read.
void TestMainWindowAccessibility::lockedWindowShowsOnlyTheLoginScreen()
{
    const QStringList entries = {"Bank : me : s3cret-1", "Mail : you : s3cret-2"};
    RecordingServices services;
    // The list file lives only in the recording services' in-memory files, under the path they
    // compute for the name.
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileOf(entries));
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(top->role(), QAccessible::Window);
    QCOMPARE(top->text(QAccessible::Name), QStringLiteral("Ostrane"));
    QCOMPARE(top->childCount(), 1);
    QCOMPARE(top->child(0)->object(), window.loginScreen);
    // -1 means the entry list is not among the window's direct accessible children.
    QCOMPARE(top->indexOfChild(accessibleOf(window, "entryList")), -1);
    const QString readable = everythingReadable(top).join('\n');
    // On failure, the message prints everything that could be read, so the leaking text shows up.
    QVERIFY2(!readable.contains("s3cret") && !readable.contains("Bank"), qPrintable(readable));

    QTest::mouseClick(window.unlockButton, Qt::LeftButton); // the stored master password is empty
    QVERIFY(!window.isLocked());
    // Unlocking adds the hidden controls to the window's children.
    QVERIFY(top->childCount() > 1);
    QVERIFY(top->indexOfChild(accessibleOf(window, "entryList")) >= 0);
    // QStringList::contains matches whole elements, so a single readable item must be the full
    // stored line.
    QVERIFY(everythingReadable(top).contains("Bank : me : s3cret-1"));
}

void TestMainWindowAccessibility::panelsAreNamedPanelsInsideTheWindow_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("name");
    QTest::newRow("login screen") << "loginScreen"
                                  << "Login Screen";
    QTest::newRow("options panel") << "optionsPanel"
                                   << "Options";
    QTest::newRow("maintenance panel") << "maintenancePanel"
                                       << "Maintenance";
}

// The window is never shown. Each panel reports the Pane role and its name, and its accessible
// parent is the window itself rather than some widget in between.
void TestMainWindowAccessibility::panelsAreNamedPanelsInsideTheWindow()
{
    QFETCH(QString, panel);
    QFETCH(QString, name);
    RecordingServices services;
    MainWindow window(services);
    QAccessibleInterface *accessible = accessibleOf(window, panel);
    QCOMPARE(accessible->role(), QAccessible::Pane);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->parent()->object(), &window);
}

// inClear toggles the master password box to plain text before the events are sent. heard says
// whether its text events should reach the handler; only the program box expects them to.
void TestMainWindowAccessibility::maskedBoxesSendNoText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("inClear");
    QTest::addColumn<bool>("heard");
    QTest::newRow("login box") << "loginPasswordBox" << false << false;
    QTest::newRow("master password box") << "masterPasswordBox" << false << false;
    QTest::newRow("master password box, shown in clear") << "masterPasswordBox" << true << false;
    QTest::newRow("confirmation box") << "confirmPasswordBox" << false << false;
    QTest::newRow("program box") << "programBox" << false << true;
}

// The events a box sends as text is typed, deleted and typed over: a masked box's never reach
// assistive tools, and other boxes' still do. (tests/e2e/test_accessibility.py listens to the
// events of the real program over AT-SPI.)
void TestMainWindowAccessibility::maskedBoxesSendNoText()
{
    QFETCH(QString, box);
    QFETCH(bool, inClear);
    QFETCH(bool, heard);
    RecordingServices services;
    MainWindow window(services);
    windowdriving::showUnlocked(window);
    if (inClear)
        window.toggleMasterPasswordMask();
    auto *target = window.findChild<TextBox *>(box);
    // Cleared only after showUnlocked, so that events from showing and unlocking are not counted.
    sent.clear();
    // Three text events in turn: typing "Qx7" at 0, deleting "7" at 2, then replacing "Qx" with
    // "Z" at 0. A focus event follows as a control.
    QAccessibleTextInsertEvent typed(target, 0, QStringLiteral("Qx7"));
    deliver(&typed);
    QAccessibleTextRemoveEvent deleted(target, 2, QStringLiteral("7"));
    deliver(&deleted);
    QAccessibleTextUpdateEvent typedOver(target, 0, QStringLiteral("Qx"), QStringLiteral("Z"));
    deliver(&typedOver);
    QAccessibleEvent focused(target, QAccessible::Focus);
    deliver(&focused);
    // A heard box passes all 4 events. A masked box passes only the focus event, so in both cases
    // the last one recorded is Focus.
    QCOMPARE(sent.size(), heard ? 4 : 1);
    QCOMPARE(sent.last().type, QAccessible::Focus);
}

// The entries loaded behind the login screen, and every other control there, are heard of only
// once it is gone.
void TestMainWindowAccessibility::nothingBehindTheLoginScreenSendsEvents()
{
    RecordingServices services;
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // NameChanged carries no text, so whether it gets through depends only on where the sender
    // sits, not on masking.
    const auto sendFrom = [](QObject *object) {
        QAccessibleEvent changed(object, QAccessible::NameChanged);
        deliver(&changed);
    };
    sent.clear();
    // The casts give the initializer list one element type.
    for (QObject *behind :
         {static_cast<QObject *>(window.entryList), static_cast<QObject *>(window.chosenPasswordBox),
          static_cast<QObject *>(window.optionsPanel), static_cast<QObject *>(window.masterPasswordBox)})
        sendFrom(behind);
    QCOMPARE(sent.size(), 0);
    // The login box lies on the login screen, so its event passes; the guard does not just drop
    // everything.
    sendFrom(window.loginPasswordBox);
    QCOMPARE(sent.size(), 1);

    QTest::mouseClick(window.unlockButton, Qt::LeftButton);
    sent.clear();
    sendFrom(window.entryList);
    QCOMPARE(sent.size(), 1);
    // Compares through the recorded QPointer, which is still alive because the window outlives
    // this check.
    QCOMPARE(sent.first().object, window.entryList);
}

void TestMainWindowAccessibility::controlsAreNamed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    // The control's objectName doubles as the row tag.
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
    // The headers are line edits, so they report EditableText like the boxes below them.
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
        // isHidden is used rather than isVisible because the window is never shown, so nothing
        // would count as visible. Widgets without an objectName are skipped.
        if (control->focusPolicy() == Qt::NoFocus || control->objectName().isEmpty() || control->isHidden())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        // The failure message names the offending control.
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(control->objectName()));
    }
}

void TestMainWindowAccessibility::masterPasswordBoxesArePasswordText()
{
    RecordingServices services;
    // The stored master password setting, under the name the recording services derive for
    // MainWindow's setting key.
    services.settings.insert(RecordingServices::settingName(MainWindow::kMasterPasswordSetting), "hunter2");
    MainWindow window(services);
    window.confirmPasswordBox->setText("hunter2");
    window.loginPasswordBox->setText("hunter2");
    for (const char *name : {"masterPasswordBox", "confirmPasswordBox", "loginPasswordBox"}) {
        QAccessibleInterface *accessible = accessibleOf(window, name);
        // passwordEdit is the state that tells assistive tools the text is a password. Even with
        // matching text typed in, the Value must not reveal it.
        QVERIFY2(accessible->state().passwordEdit, name);
        QVERIFY2(!accessible->text(QAccessible::Value).contains("hunter2"), name);
    }
    // Shown in clear, the master password box says so, and the toggle says what it does next.
    window.toggleMasterPasswordMask();
    QVERIFY(!accessibleOf(window, "masterPasswordBox")->state().passwordEdit);
    QCOMPARE(accessibleOf(window, "maskToggleButton")->text(QAccessible::Name), QStringLiteral("Mask Master Password"));
    // A second toggle restores the masked state and the toggle's first name.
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
    // One accessible child per stored line, in file order, each named with the whole line.
    QCOMPARE(list->childCount(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(list->child(i)->text(QAccessible::Name), entries[i]);
}

// The link offers exactly one action, press. Performing it opens the support mail URL through the
// recording services, which only record it.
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
