/*
 * Drives the main window's entry commands (adding, choosing by mouse or keyboard, copying and
 * deleting) against RecordingServices, whose files, messages and clipboard are plain containers
 * each test can preset and read back. Most tests seed the list file under kListPath before
 * building the window, pass the lock screen with showUnlocked, act through the window-driving
 * helpers, then check the list items, the boxes, the Delete button's state and the messages
 * together. Refusals must leave the typed text in the boxes and the list unchanged, while accepted
 * entries must survive a close and a new window on the same services.
 */
#include "core/entry_line.h"
#include "runtime/recording_services.h"
#include "store/list_file_codec.h"
#include "support/entry_line_cases.h"
#include "support/stored_line.h"
#include "support/window_driving.h"

#include <QApplication>

using namespace ostrane;
using namespace windowdriving;

namespace {

const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
const QString kProgramBlank = QStringLiteral("Program Name box is blank please enter a value in both boxes!");
const QString kPasswordBlank = QStringLiteral("Password box is blank please enter a value in both boxes!");

} // namespace

class TestMainWindowEntryCommands : public QObject {
    Q_OBJECT
private slots:
    void blankFieldsAreRefused_data();
    void blankFieldsAreRefused();
    void addChooseCopy_data();
    void addChooseCopy();
    void keyboardChoosesToo();
    void everyMouseChoiceShowsWhatIsChosen_data();
    void everyMouseChoiceShowsWhatIsChosen();
    void deleteRemovesTheChosenEntry();
    void deleteWithNothingChosenDoesNothing();
    void deleteButtonFollowsTheChoice();
    void unstorableEntriesAreRefused_data();
    void unstorableEntriesAreRefused();
    void addedEntriesSurviveCloseAndStart();
    void emptyItemShowsEmptyPassword();
    void copyBeforeChoosingCopiesEmptyText();
    void listIsCapped_data();
    void listIsCapped();
    void textCipherMatchesTheFile();
};

// The program box is checked first: every row with a blank program gets kProgramBlank even when
// the password is blank too, and a blank user name is never refused on its own.
void TestMainWindowEntryCommands::blankFieldsAreRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("all blank") << ""
                               << ""
                               << "" << kProgramBlank;
    QTest::newRow("user name only") << ""
                                    << "me"
                                    << "" << kProgramBlank;
    QTest::newRow("password only") << ""
                                   << ""
                                   << "pw" << kProgramBlank;
    QTest::newRow("program name only") << "Mail"
                                       << "me"
                                       << "" << kPasswordBlank;
}

void TestMainWindowEntryCommands::blankFieldsAreRefused()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);

    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, program, user, password);
    QCOMPARE(services.messages, QList<Message>{Message::critical("Error!", message)});
    QCOMPARE(window.entryList->count(), 0);
    QCOMPARE(window.programBox->text(), program);
    QCOMPARE(window.userBox->text(), user);
    QCOMPARE(window.passwordBox->text(), password);
}

void TestMainWindowEntryCommands::addChooseCopy_data()
{
    entrylinecases::addRows(false);
}

void TestMainWindowEntryCommands::addChooseCopy()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, line);
    QFETCH(QString, shown);

    RecordingServices services;
    // The two stored entries bracket the new line, so the expected row 1 checks that Add inserts
    // in sorted order rather than appending.
    services.files.insert(kListPath, listFileOf({"0 first : a : 1", "zzz : last : 2"}));
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, program, user, password);
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(window.entryList->items(), QStringList({"0 first : a : 1", line, "zzz : last : 2"}));
    // A successful add leaves nothing chosen and Delete disabled, and puts focus back in the
    // program box for the next entry.
    QCOMPARE(window.entryList->chosenRow(), -1);
    QVERIFY(window.programBox->text().isEmpty() && window.userBox->text().isEmpty() &&
            window.passwordBox->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), window.programBox);
    QVERIFY(!window.deleteButton->isEnabled());

    clickItem(window, 1);
    QCOMPARE(window.entryList->chosenRow(), 1);
    QCOMPARE(window.chosenPasswordBox->text(), shown);
    QVERIFY(window.deleteButton->isEnabled());

    // Copy must write the shown password to the clipboard in a single write.
    QTest::mouseClick(window.copyPasswordButton, Qt::LeftButton);
    QCOMPARE(services.clipboard, shown);
    QCOMPARE(services.clipboardWrites, 1);
}

void TestMainWindowEntryCommands::keyboardChoosesToo()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : one", "b : u : two"}));
    MainWindow window(services);
    showUnlocked(window);
    clickItem(window, 0);
    QCOMPARE(window.chosenPasswordBox->text(), QStringLiteral("one"));
    // Arrow keys move the choice and update the shown password just as a click does.
    QTest::keyClick(window.entryList, Qt::Key_Down);
    QCOMPARE(window.entryList->chosenRow(), 1);
    QCOMPARE(window.chosenPasswordBox->text(), QStringLiteral("two"));
}

void TestMainWindowEntryCommands::everyMouseChoiceShowsWhatIsChosen_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("clicks"); // how often the list's entryChosen ran for the gesture
    QTest::addColumn<int>("chosen"); // the entry chosen afterwards
    QTest::newRow("click") << "click" << 1 << 2;
    QTest::newRow("click the chosen entry again") << "click again" << 1 << 1;
    QTest::newRow("press, leave the list, release") << "drag out" << 1 << 2;
    QTest::newRow("Ctrl+click the chosen entry") << "ctrl click" << 1 << 1;
    QTest::newRow("click below the entries") << "click below" << 0 << 1;
    QTest::newRow("Ctrl+Space on the chosen entry") << "ctrl space" << 0 << 1;
}

// The highlight, chosenRow, the password shown and what "Delete" removes always agree, and the
// list's entryChosen runs once for each mouse choice.
void TestMainWindowEntryCommands::everyMouseChoiceShowsWhatIsChosen()
{
    QFETCH(QString, gesture);
    QFETCH(int, clicks);
    QFETCH(int, chosen);
    const QStringList entries = {"a : u : one", "b : u : two", "c : u : three"};
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(entries));
    MainWindow window(services);
    showUnlocked(window);
    // Every gesture starts from row 1 already chosen, so "chosen" tells whether the gesture moved
    // the choice or kept it.
    clickItem(window, 1);
    int raised = 0;
    // Connected after the first click, so only the emissions caused by the gesture are counted.
    connect(window.entryList, &SortedListBox::entryChosen, [&] { ++raised; });

    SortedListBox *list = window.entryList;
    const auto centreOf = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    if (gesture == "click") {
        clickItem(window, 2);
    } else if (gesture == "click again") {
        clickItem(window, 1);
    } else if (gesture == "drag out") {
        // Pressing on row 2 and releasing 40 pixels right of the viewport still chooses row 2 and
        // emits once.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(2));
        QTest::mouseMove(list->viewport(), QPoint(list->viewport()->width() + 40, centreOf(2).y()));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            QPoint(list->viewport()->width() + 40, centreOf(2).y()));
    } else if (gesture == "ctrl click") {
        // Ctrl+click on the chosen row must keep it chosen, since the checks below require one
        // selected index and row 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    } else if (gesture == "click below") {
        // A click 5 pixels above the viewport's bottom edge hits no entry, so the choice stays and
        // nothing is emitted.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
    } else if (gesture == "ctrl space") {
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }
    QCOMPARE(raised, clicks);
    QCOMPARE(list->chosenRow(), chosen);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    // The text after the last space is the password in each of these entries, for example "three"
    // for "c : u : three".
    QCOMPARE(window.chosenPasswordBox->text(), entries[chosen].section(' ', -1));
    QVERIFY(window.deleteButton->isEnabled());
    // Deleting then proves that Delete removes the same row the highlight and chosenRow report.
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QStringList left = entries;
    left.removeAt(chosen);
    QCOMPARE(list->items(), left);
}

void TestMainWindowEntryCommands::deleteRemovesTheChosenEntry()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : one", "b : u : two", "c : u : three"}));
    MainWindow window(services);
    showUnlocked(window);
    clickItem(window, 1);
    // The hidden box is filled by hand so the check below shows that Delete clears it too.
    window.hiddenEncryptedBox->setText("something");
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QCOMPARE(window.entryList->items(), QStringList({"a : u : one", "c : u : three"}));
    QCOMPARE(window.entryList->chosenRow(), -1);
    QCOMPARE(window.chosenPasswordBox->text(), QString());
    QCOMPARE(window.hiddenEncryptedBox->text(), QString());
    QVERIFY(!window.deleteButton->isEnabled());
    QVERIFY(services.messages.isEmpty());
}

void TestMainWindowEntryCommands::deleteWithNothingChosenDoesNothing()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : one", "b : u : two"}));
    MainWindow window(services);
    showUnlocked(window);
    // Delete is enabled with nothing chosen after start, so the click reaches the command; the
    // hand-set password text must survive it untouched.
    QVERIFY(window.deleteButton->isEnabled());
    window.chosenPasswordBox->setText("shown before");
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QCOMPARE(window.entryList->count(), 2);
    QCOMPARE(window.chosenPasswordBox->text(), QStringLiteral("shown before"));
    QVERIFY(services.messages.isEmpty());
}

void TestMainWindowEntryCommands::deleteButtonFollowsTheChoice()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    // Delete starts enabled, every add disables it, and every click on an entry enables it again.
    QVERIFY(window.deleteButton->isEnabled());
    addEntry(window, "a", "", "1");
    QVERIFY(!window.deleteButton->isEnabled());
    clickItem(window, 0);
    QVERIFY(window.deleteButton->isEnabled());
    addEntry(window, "b", "", "2");
    QVERIFY(!window.deleteButton->isEnabled());
    // Row 0 is still "a", already clicked before the add; the add must have dropped that choice
    // for this second click to enable Delete and show "1" again.
    clickItem(window, 0); // the same item again
    QVERIFY(window.deleteButton->isEnabled());
    QCOMPARE(window.chosenPasswordBox->text(), QStringLiteral("1"));
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QVERIFY(!window.deleteButton->isEnabled());
}

void TestMainWindowEntryCommands::unstorableEntriesAreRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("said");

    // The line is 200 + 3 + 2 + 3 + 60 = 268 characters, counting both " : " separators, against
    // the limit of 255.
    QTest::newRow("longer than 255 characters")
        << QString(200, 'p') << "me" << QString(60, 'w') << QStringList{"268", "255", "Program Name"};
    QTest::newRow("character outside the code page in the user name")
        << "Mail" << QStringLiteral("\u010dern\u00fd") << "pw" << QStringList{"User Name", "position 1", "U+010D"};
    QTest::newRow("emoji in the password")
        << "Mail"
        << "me" << QStringLiteral("ok\U0001F600") << QStringList{"Password", "position 3", "U+1F600"};
    // "Mail : me : " takes 12 characters, so the 32 w's fill positions 13 to 44 and the space
    // lands at position 45 of the line, which is position 33 of the password; the message must
    // name both.
    QTest::newRow("space at position 45, in the password")
        << "Mail"
        << "me" << QString(32, 'w') + QStringLiteral(" x")
        << QStringList{"Password", "a space", "position 33", "position 45"};
    // With 44 characters of program name, the " : " separator starts at position 45 of the line.
    QTest::newRow("separator at position 45") << QString(44, 'p') << "me"
                                              << "pw" << QStringList{"separator", "Program Name", "position 45"};
    QTest::newRow("control character at position 1") << QStringLiteral("\fMail") << "me"
                                                     << "pw" << QStringList{"Program Name", "U+000C", "position 1"};
}

void TestMainWindowEntryCommands::unstorableEntriesAreRefused()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, said);

    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, program, user, password);
    QCOMPARE(window.entryList->count(), 0);
    // verifyOneError requires a single error naming each listed part, such as the box, the
    // position and the code point.
    verifyOneError(services, said);
    QCOMPARE(window.programBox->text(), program);
    QCOMPARE(window.userBox->text(), user);
    QCOMPARE(window.passwordBox->text(), password);
}

void TestMainWindowEntryCommands::addedEntriesSurviveCloseAndStart()
{
    struct Typed {
        QString program, user, password;
    };
    const QList<Typed> typed = {
        {"Mail", "", "pw"},
        {QString(40, 'x'), "", "y"},                                 // a space at position 42: stored as LF
        {QString(60, 'x'), "", "Ay"},                                // "A" at position 65: stored as byte 0
        {"Caf\u00e9 \u20ac", "J\u00f6rg", "\u00bfqu\u00e9? \u00df"}, // characters beyond ASCII
        {QString(100, 'p'), QString(100, 'k'), QString(49, 'w')},    // exactly 255 characters
        {"Multi-\r\nline", "tab\there", "x"},                        // pasted line breaks and tabs
    };
    RecordingServices services;
    QStringList added;
    {
        MainWindow window(services);
        showUnlocked(window);
        for (const Typed &entry : typed)
            addEntry(window, entry.program, entry.user, entry.password);
        QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
        added = window.entryList->items();
        QCOMPARE(added.size(), typed.size());
        window.close();
    }
    MainWindow again(services);
    QCOMPARE(again.entryList->items(), added);
    QVERIFY(services.messages.isEmpty());
}

void TestMainWindowEntryCommands::emptyItemShowsEmptyPassword()
{
    RecordingServices services;
    // Blank lines surround one stored line, yet only a single empty entry comes out, sorted before
    // the stored one.
    services.files.insert(kListPath, "\r\n" + storedLine("b : u : two") + "\r\n\r\n");
    MainWindow window(services);
    showUnlocked(window);
    QCOMPARE(window.entryList->items(), QStringList({"", "b : u : two"}));
    // Choosing the non-empty entry first shows that choosing the empty one replaces "two" with an
    // empty password.
    clickItem(window, 1);
    clickItem(window, 0);
    QCOMPARE(window.chosenPasswordBox->text(), QString());
    QVERIFY(window.deleteButton->isEnabled());
    // lastField on an empty text returns both parts empty.
    const LastField field = lastField(u"", u" ");
    QVERIFY(field.last.empty());
    QVERIFY(field.rest.empty());
}

void TestMainWindowEntryCommands::copyBeforeChoosingCopiesEmptyText()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    // With nothing chosen, Copy still writes to the clipboard once, with empty text.
    QTest::mouseClick(window.copyPasswordButton, Qt::LeftButton);
    QCOMPARE(services.clipboardWrites, 1);
    QCOMPARE(services.clipboard, QString());
}

void TestMainWindowEntryCommands::listIsCapped_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("toDelete");
    QTest::newRow("at the cap") << 32766 << "delete an entry";
    // To add one entry the list must drop to 32765, so a 40,000-entry file needs 40000 - 32765 =
    // 7235 deletions, written with the user's locale.
    QTest::newRow("a file written elsewhere, over the cap")
        << 40000 << "delete " + QLocale().toString(7235) + " entries";
}

void TestMainWindowEntryCommands::listIsCapped()
{
    QFETCH(int, loaded);
    QFETCH(QString, toDelete);
    QStringList entries;
    // Zero-padded numbers keep the entries in the same order as they are generated.
    for (int i = 0; i < loaded; ++i)
        entries.append(QStringLiteral("entry %1 : u : p").arg(i, 5, 10, QLatin1Char('0')));
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(entries));
    MainWindow window(services);
    showUnlocked(window);
    QCOMPARE(window.entryList->count(), loaded);
    addEntry(window, "one", "too", "many");
    QCOMPARE(window.entryList->count(), loaded);
    // The numbers as the user's locale writes them.
    windowdriving::verifyOneError(services,
                                  {"holds " + QLocale().toString(loaded), QLocale().toString(32766), toDelete});
    QCOMPARE(window.programBox->text(), QStringLiteral("one"));

    // One entry deleted at the cap makes room for one.
    clickItem(window, 0);
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    addEntry(window, "one", "too", "many");
    // At the cap, one deletion leaves 32765 and the add brings it back to 32766 with no new
    // message; over the cap, 39999 is still too many, so the add is refused again with a second
    // message.
    QCOMPARE(window.entryList->count(), loaded == 32766 ? loaded : loaded - 1);
    QCOMPARE(services.messages.size(), loaded == 32766 ? 1 : 2);
}

void TestMainWindowEntryCommands::textCipherMatchesTheFile()
{
    // The cipher is checked only by its results: two known outputs, applying it twice giving back
    // the original text, and a null string for U+010D and for a 256-character text.
    QCOMPARE(cipheredText("abc"), QStringLiteral("```"));
    QCOMPARE(cipheredText("Mail"), QStringLiteral("Lcjh"));
    QCOMPARE(cipheredText(cipheredText("Caf\u00e9 \u20ac")), QStringLiteral("Caf\u00e9 \u20ac"));
    QVERIFY(cipheredText(QStringLiteral("\u010d")).isNull());
    QVERIFY(cipheredText(QString(256, 'a')).isNull());
}

QTEST_MAIN(TestMainWindowEntryCommands)
#include "test_main_window_entry_commands.moc"
