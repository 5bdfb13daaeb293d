// Whatever is pasted into the entry boxes is either refused with a clear message or stored and
// read back exactly.

#include "runtime/recording_services.h"
#include "support/window_driving.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace ostrane;
using namespace windowdriving;

// Each paste is made into one of three entry boxes, over an otherwise valid entry, and the test
// accepts either of two outcomes: a refusal or an exact round trip through the list file.
class TestMainWindowBadInput : public QObject {
    Q_OBJECT
private slots:
    void pastedTextIsRefusedOrKeptExactly_data();
    void pastedTextIsRefusedOrKeptExactly();
    void unstorableEntryInTheListIsNamedAtSave();
};

// Seven texts crossed with three box names give 21 rows, named like "userBox: emoji".
void TestMainWindowBadInput::pastedTextIsRefusedOrKeptExactly_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    const QList<QPair<const char *, QString>> texts = {
        {"line feed", QStringLiteral("one\ntwo")},
        {"carriage return and line feed", QStringLiteral("one\r\ntwo")},
        {"tab, NUL and escape", QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c\x1b[31m")},
        {"outside the code page", QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c")},
        {"emoji", QStringLiteral("key \U0001F511")},
        {"10,000 characters", QString(10000, 'x')},
        {"line break after 40 characters", QString(40, 'x') + QStringLiteral("\r\nrest")},
    };
    for (const char *box : {"programBox", "userBox", "passwordBox"}) {
        for (const auto &[name, text] : texts)
            QTest::addRow("%s: %s", box, name) << QString::fromLatin1(box) << text;
    }
}

void TestMainWindowBadInput::pastedTextIsRefusedOrKeptExactly()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    RecordingServices services;
    QString added;
    {
        // The first window lives in its own block so that it is closed and gone before the second
        // window reads the same services.
        MainWindow window(services);
        showUnlocked(window);
        typeEntry(window, "Program", "user", "password");
        auto *target = window.findChild<QLineEdit *>(box);
        target->clear();
        target->setFocus();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keySequence(target, QKeySequence::Paste);
        const QString held = target->text();
        // A paste that left the box empty would test the blank-field refusal instead, so the row
        // is only meaningful when something arrived.
        QVERIFY(!held.isEmpty());
        QTest::mouseClick(window.addButton, Qt::LeftButton);

        // Refusal branch: exactly one error of more than 40 characters, nothing added, and the box
        // still holding the pasted text unchanged.
        if (!services.messages.isEmpty()) {
            QCOMPARE(services.messages.size(), 1);
            QCOMPARE(services.messages.first().title, QStringLiteral("Error!"));
            QVERIFY(services.messages.first().text.size() > 40);
            QCOMPARE(window.entryList->count(), 0);
            QCOMPARE(target->text(), held);
            return;
        }
        QCOMPARE(window.entryList->count(), 1);
        // The stored line must contain the held text exactly, so any change to the pasted
        // characters fails here.
        added = window.entryList->entryAt(0);
        QVERIFY(added.contains(held));
        window.close();
    }
    // Reading back from the saved list file must give the same single line and raise no message.
    MainWindow again(services);
    QCOMPARE(again.entryList->items(), QStringList{added});
    QVERIFY(services.messages.isEmpty());
}

// Should an entry the list file cannot hold reach the list by a road other than "Add", the save
// refuses the whole list file rather than write part of it, and names the entry.
void TestMainWindowBadInput::unstorableEntryInTheListIsNamedAtSave()
{
    const QString path = ostrane::RecordingServices::path("Ostrane.dat");
    ostrane::RecordingServices services;
    // The list file starts as one empty line; the last check requires the refused save to leave
    // these bytes exactly as they were.
    services.files.insert(path, "\r\n");
    ostrane::MainWindow window(services);
    // insertSorted puts the line in the list without going through the Add button's checks.
    window.entryList->insertSorted(QStringLiteral("Chinese \u4E2D : me : pw"));
    window.close();
    QCOMPARE(services.saveFailureQuestions.size(), 1);
    const QString question = services.saveFailureQuestions.first();
    QVERIFY2(question.contains(path) && question.contains(QStringLiteral("entry 1 (\"Chinese \u4E2D : me : pw\")")),
             qPrintable(question));
    QCOMPARE(services.files.value(path), QByteArray("\r\n"));
}

QTEST_MAIN(TestMainWindowBadInput)
#include "test_main_window_bad_input.moc"
