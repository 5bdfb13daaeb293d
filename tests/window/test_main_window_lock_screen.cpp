/*
 * Tests the lock screen that a MainWindow shows over its list until the master password is given.
 * Each test seeds a RecordingServices with a stored password setting and, where needed, a list
 * file. It builds a MainWindow on it, drives the window with real key and mouse events or direct
 * calls, and then reads back the recorded messages, files and writeLog. The cases cover right and
 * wrong passwords, keys that must not unlock, the screen hiding every control, and the list being
 * usable as soon as the screen goes.
 */
#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"

#include <QApplication>
#include <QScrollBar>

using namespace ostrane;

namespace {
// Key under which RecordingServices holds the list file's bytes; tests seed it before building the
// window and read it back afterwards.
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
// Settings key holding the stored master password; it is seeded before the window is built.
const QString kSetting = QStringLiteral("MyApp/Controls/Njndox");
} // namespace

class TestMainWindowLockScreen : public QObject {
    Q_OBJECT
private slots:
    void unlock_data();
    void unlock();
    void wrongPasswordShutsDownAndKeepsTheList_data();
    void wrongPasswordShutsDownAndKeepsTheList();
    void enterPressesNothing();
    void loginScreenCoversTheWindow();
    void listWorksAtOnceUncovered();
};

// The match is exact. Letter case, a prefix or a trailing space all fail. An empty stored value is
// matched only by typing nothing, which is the first-run row.
void TestMainWindowLockScreen::unlock_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::newRow("first run, nothing typed") << ""
                                              << "" << true;
    QTest::newRow("exact match") << "Tr0ub4dor &3"
                                 << "Tr0ub4dor &3" << true;
    QTest::newRow("letter case differs") << "Secret"
                                         << "secret" << false;
    QTest::newRow("prefix of the password") << "Secret"
                                            << "Secre" << false;
    QTest::newRow("trailing space") << "Secret"
                                    << "Secret " << false;
    QTest::newRow("nothing typed for a stored password") << "Secret"
                                                         << "" << false;
    QTest::newRow("typed where none is stored") << ""
                                                << "x" << false;
}

// A right password hides the login screen, leaves the typed text in the box and moves focus to
// entryList. A wrong one records a single exclamation message and leaves the window unloaded and
// hidden.
void TestMainWindowLockScreen::unlock()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, right);

    RecordingServices services;
    services.settings.insert(kSetting, stored);
    MainWindow window(services);
    window.show();
    // Waiting for activation makes the focus check meaningful: the login box must already hold
    // focus before anything is clicked.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.loginPasswordBox);
    QTest::keyClicks(window.loginPasswordBox, typed);
    QTest::mouseClick(window.unlockButton, Qt::LeftButton);

    if (right) {
        QVERIFY(services.messages.isEmpty());
        QVERIFY(window.loginScreen->isHidden());
        QVERIFY(!window.isUnloaded());
        QCOMPARE(window.loginPasswordBox->text(), typed);
        QCOMPARE(QApplication::focusWidget(), window.entryList);
    } else {
        QCOMPARE(services.messages,
                 QList<Message>{Message::exclamation(
                     "Wrong Password", "You have entered the wrong password! Ostrane will now shut down.")});
        QVERIFY(window.isUnloaded());
        QVERIFY(window.isHidden());
    }
}

// The out-of-order row differs from the sorted text the window would write, so only that row
// expects a write.
void TestMainWindowLockScreen::wrongPasswordShutsDownAndKeepsTheList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("rewritten");
    // A list file that holds exactly what would be written is left as it is.
    QTest::newRow("as Ostrane writes it") << listFileOf({"Bank : me : 1", "Mail : you : 2"}) << false;
    QTest::newRow("out of order") << listFileOf({"Mail : you : 2", "Bank : me : 1"}) << true;
}

// The window is never shown and unlock() is called directly. A wrong password must still leave the
// list file and the stored password as they were.
void TestMainWindowLockScreen::wrongPasswordShutsDownAndKeepsTheList()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, rewritten);
    RecordingServices services;
    services.settings.insert(kSetting, "right");
    services.files.insert(kListPath, file);
    MainWindow window(services);
    window.loginPasswordBox->setText("wrong");
    window.unlock();
    QVERIFY(window.isUnloaded());
    // writeLog records every path written, so an empty log means the list file was not touched at
    // all.
    QCOMPARE(services.writeLog, rewritten ? QList<QString>{kListPath} : QList<QString>{});
    // The list as loaded: every entry, in the list's order.
    QCOMPARE(services.files.value(kListPath), listFileOf({"Bank : me : 1", "Mail : you : 2"}));
    QCOMPARE(services.settings.value(kSetting), QStringLiteral("right"));
}

// Return, Enter and Escape on the login box all do nothing: no message, the screen stays and the
// window stays loaded. Only unlockButton unlocks.
void TestMainWindowLockScreen::enterPressesNothing()
{
    RecordingServices services;
    services.settings.insert(kSetting, "pw");
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClicks(window.loginPasswordBox, "wrong");
    QTest::keyClick(window.loginPasswordBox, Qt::Key_Return);
    QTest::keyClick(window.loginPasswordBox, Qt::Key_Enter);
    QTest::keyClick(window.loginPasswordBox, Qt::Key_Escape);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(window.loginScreen->isVisible());
    QVERIFY(!window.isUnloaded());
}

// For each control, the widget found at its centre must be the login screen or one of its
// children, so no click can reach the control beneath.
void TestMainWindowLockScreen::loginScreenCoversTheWindow()
{
    RecordingServices services;
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QWidget *covered :
         QList<QWidget *>{window.entryList, window.addButton, window.deleteButton, window.exitButton, window.programBox,
                          window.chosenPasswordBox, window.copyPasswordButton, window.maintenanceButton}) {
        // childAt takes window coordinates, so the control's own centre is mapped into the window
        // first.
        const QPoint centre = covered->mapTo(&window, covered->rect().center());
        QWidget *hit = window.childAt(centre);
        QVERIFY2(hit == window.loginScreen || window.loginScreen->isAncestorOf(hit), qPrintable(covered->objectName()));
    }
}

// The list under the login screen is ready the moment the screen goes: the first click finds its
// entry.
void TestMainWindowLockScreen::listWorksAtOnceUncovered()
{
    QStringList entries;
    for (int i = 0; i < 200; ++i)
        entries.append(QStringLiteral("entry %1 : u : p").arg(i + 100));
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(entries));
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Pending events are handled while the screen still covers the list, so any layout happens
    // before the screen is hidden.
    QApplication::processEvents();
    window.loginScreen->setVisible(false);
    QVERIFY(window.entryList->verticalScrollBar()->maximum() > 0);
    // Row 3 must be chosen and its password shown without any further event processing.
    windowdriving::clickItem(window, 3);
    QCOMPARE(window.entryList->chosenRow(), 3);
    QCOMPARE(window.chosenPasswordBox->text(), QStringLiteral("p"));
}

QTEST_MAIN(TestMainWindowLockScreen)
#include "test_main_window_lock_screen.moc"
