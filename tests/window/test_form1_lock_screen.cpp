/*
 * Checks Form1's lock screen. The stored password is seeded under kSetting in RecordingServices'
 * settings, the typed one goes into Text5, and Command8 submits it. A right password hides Frame2
 * and moves focus to the list. A wrong one records a single exclamation message and unloads the
 * form, rewriting the list file only when its bytes differ from the loaded list. Other tests show
 * that Return, Enter and Escape in Text5 do nothing and that Frame2 covers the main controls while
 * locked.
 */
#include "runtime/recording_services.h"
#include "support/form_driving.h"
#include "support/stored_line.h"

#include <QApplication>

using namespace ostrane;

namespace {
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
// Settings key holding the stored password that Text5 is compared against.
const QString kSetting = QStringLiteral("MyApp/Controls/Njndox");
} // namespace

class TestForm1LockScreen : public QObject {
    Q_OBJECT
private slots:
    void unlock_data();
    void unlock();
    void wrongPasswordShutsDownAndKeepsTheList_data();
    void wrongPasswordShutsDownAndKeepsTheList();
    void enterPressesNothing();
    void loginScreenCoversTheWindow();
};

void TestForm1LockScreen::unlock_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    // The comparison is exact: letter case, a missing last character and a trailing space each
    // count as wrong; an empty stored password accepts only an empty entry.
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

void TestForm1LockScreen::unlock()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, right);

    RecordingServices services;
    services.settings.insert(kSetting, stored);
    Form1 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Text5 has focus as soon as the window is active, so typing needs no click first.
    QCOMPARE(QApplication::focusWidget(), form.Text5);
    QTest::keyClicks(form.Text5, typed);
    QTest::mouseClick(form.Command8, Qt::LeftButton);

    if (right) {
        QVERIFY(services.messages.isEmpty());
        QVERIFY(form.Frame2->isHidden());
        QVERIFY(!form.isUnloaded());
        QCOMPARE(form.Text5->text(), typed);
        // After unlocking, focus moves to lstMain and Text5 keeps what was typed.
        QCOMPARE(QApplication::focusWidget(), form.lstMain);
    } else {
        QCOMPARE(services.messages,
                 QList<Message>{Message::exclamation(
                     "Wrong Password", "You have entered the wrong password! Ostrane will now shut down.")});
        QVERIFY(form.isUnloaded());
        QVERIFY(form.isHidden());
    }
}

void TestForm1LockScreen::wrongPasswordShutsDownAndKeepsTheList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("rewritten");
    // A list file that holds exactly what would be written is left as it is.
    QTest::newRow("as Ostrane writes it") << listFileOf({"Bank : me : 1", "Mail : you : 2"}) << false;
    QTest::newRow("out of order") << listFileOf({"Mail : you : 2", "Bank : me : 1"}) << true;
}

void TestForm1LockScreen::wrongPasswordShutsDownAndKeepsTheList()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, rewritten);
    RecordingServices services;
    services.settings.insert(kSetting, "right");
    services.files.insert(kListPath, file);
    Form1 form(services);
    form.Text5->setText("wrong");
    // Called directly without showing the window; the list file is already loaded at construction.
    form.Command8_Click();
    QVERIFY(form.isUnloaded());
    QCOMPARE(services.writeLog, rewritten ? QList<QString>{kListPath} : QList<QString>{});
    // The list as loaded: every entry, in the list's order.
    QCOMPARE(services.files.value(kListPath), listFileOf({"Bank : me : 1", "Mail : you : 2"}));
    // A failed unlock leaves the stored password unchanged.
    QCOMPARE(services.settings.value(kSetting), QStringLiteral("right"));
}

void TestForm1LockScreen::enterPressesNothing()
{
    RecordingServices services;
    services.settings.insert(kSetting, "pw");
    Form1 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(form.Text5, "wrong");
    // Neither Return nor Enter submits the password, and Escape does not close the form: no
    // message, and Frame2 stays up.
    QTest::keyClick(form.Text5, Qt::Key_Return);
    QTest::keyClick(form.Text5, Qt::Key_Enter);
    QTest::keyClick(form.Text5, Qt::Key_Escape);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(form.Frame2->isVisible());
    QVERIFY(!form.isUnloaded());
}

void TestForm1LockScreen::loginScreenCoversTheWindow()
{
    RecordingServices services;
    Form1 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QWidget *covered : QList<QWidget *>{form.lstMain, form.Command1, form.Command2, form.Command4, form.Text1,
                                             form.Text10, form.Command3, form.Command11}) {
        // The control's centre, mapped into form coordinates, must hit Frame2 or one of its
        // children, so the frame lies on top of every main control.
        const QPoint centre = covered->mapTo(&form, covered->rect().center());
        QWidget *hit = form.childAt(centre);
        QVERIFY2(hit == form.Frame2 || form.Frame2->isAncestorOf(hit), qPrintable(covered->objectName()));
    }
}

QTEST_MAIN(TestForm1LockScreen)
#include "test_form1_lock_screen.moc"
