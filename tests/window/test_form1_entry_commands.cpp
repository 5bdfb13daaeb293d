/*
 * Drives a Form1 window through its entry commands. Each test builds a RecordingServices, may seed
 * the list file at kListPath, constructs Form1 on it and unlocks it with showUnlocked before
 * typing or clicking. It then checks the list box, the text boxes, whether the Delete button
 * (Command2) is enabled, and the messages, clipboard writes and files that services recorded. Each
 * data-driven test pairs a _data method that declares columns with a test method that fetches them
 * by the same names.
 */
#include "runtime/recording_services.h"
#include "support/entry_line_cases.h"
#include "support/form_driving.h"
#include "support/stored_line.h"

#include <QApplication>

using namespace ostrane;
using namespace formdriving;

namespace {

// The list file's path inside RecordingServices; tests seed it through services.files before
// constructing Form1, and Form1 loads it from there.
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
// Exact texts of the critical "Error!" box; a blank Program Name is reported before a blank
// Password.
const QString kProgramBlank = QStringLiteral("Program Name box is blank please enter a value in both boxes!");
const QString kPasswordBlank = QStringLiteral("Password box is blank please enter a value in both boxes!");

} // namespace

class TestForm1EntryCommands : public QObject {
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
    void windowCipherMatchesTheFile();
};

// Program Name is checked first: every row with an empty program expects kProgramBlank whatever
// the other boxes hold, and only a filled program with an empty password gets kPasswordBlank.
void TestForm1EntryCommands::blankFieldsAreRefused_data()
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

void TestForm1EntryCommands::blankFieldsAreRefused()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);

    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, program, user, password);
    // Exactly one message is recorded, so a refused add raises a single box and never falls
    // through to the password check.
    QCOMPARE(services.messages, QList<Message>{Message::critical("Error!", message)});
    QCOMPARE(form.lstMain->ListCount(), 0);
    // A refused add leaves all three boxes as typed so the user can correct them.
    QCOMPARE(form.Text1->text(), program);
    QCOMPARE(form.Text9->text(), user);
    QCOMPARE(form.Text2->text(), password);
}

void TestForm1EntryCommands::addChooseCopy_data()
{
    // Rows come from entrylinecases; each supplies the typed fields, the stored line the list
    // shows and the text expected in Text10 when that line is chosen.
    entrylinecases::addRows(false);
}

void TestForm1EntryCommands::addChooseCopy()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, line);
    QFETCH(QString, shown);

    RecordingServices services;
    // The two preloaded lines bracket the new one, so the test expects the added line at index 1
    // between them.
    services.files.insert(kListPath, listFileOf({"0 first : a : 1", "zzz : last : 2"}));
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, program, user, password);
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(form.lstMain->items(), QStringList({"0 first : a : 1", line, "zzz : last : 2"}));
    // After a successful add nothing is chosen, the boxes are cleared, focus returns to Text1 and
    // Delete is disabled, while varProgram, varUser and varPassword keep the values just added.
    QCOMPARE(form.lstMain->ListIndex(), -1);
    QCOMPARE(form.varProgram.toString(), program);
    QCOMPARE(form.varUser.toString(), user);
    QCOMPARE(form.varPassword.toString(), password);
    QVERIFY(form.Text1->text().isEmpty() && form.Text9->text().isEmpty() && form.Text2->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), form.Text1);
    QVERIFY(!form.Command2->isEnabled());

    clickItem(form, 1);
    QCOMPARE(form.lstMain->ListIndex(), 1);
    QCOMPARE(form.Text10->text(), shown);
    QVERIFY(form.Command2->isEnabled());

    // Copy (Command3) writes whatever Text10 shows to the clipboard exactly once.
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QCOMPARE(services.clipboard, shown);
    QCOMPARE(services.clipboardWrites, 1);
}

void TestForm1EntryCommands::keyboardChoosesToo()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : one", "b : u : two"}));
    Form1 form(services);
    showUnlocked(form);
    clickItem(form, 0);
    QCOMPARE(form.Text10->text(), QStringLiteral("one"));
    // Moving the current row with the keyboard updates Text10 just as a click does.
    QTest::keyClick(form.lstMain, Qt::Key_Down);
    QCOMPARE(form.lstMain->ListIndex(), 1);
    QCOMPARE(form.Text10->text(), QStringLiteral("two"));
}

void TestForm1EntryCommands::everyMouseChoiceShowsWhatIsChosen_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("clicks"); // how often the list's Click ran for the gesture
    QTest::addColumn<int>("chosen"); // the entry chosen afterwards
    // Each row gives the gesture, the expected Click count and the row chosen afterwards; row 1 is
    // chosen before every gesture.
    QTest::newRow("click") << "click" << 1 << 2;
    QTest::newRow("click the chosen entry again") << "click again" << 1 << 1;
    QTest::newRow("press, leave the list, release") << "drag out" << 1 << 2;
    QTest::newRow("Ctrl+click the chosen entry") << "ctrl click" << 1 << 1;
    // Clicking empty space below the entries or Ctrl+Space keeps row 1 chosen and raises no Click;
    // Ctrl+click on the chosen row does not clear the choice.
    QTest::newRow("click below the entries") << "click below" << 0 << 1;
    QTest::newRow("Ctrl+Space on the chosen entry") << "ctrl space" << 0 << 1;
}

// The highlight, ListIndex, the password shown and what "Delete" removes always agree, and the
// list's Click runs once for each mouse choice.
void TestForm1EntryCommands::everyMouseChoiceShowsWhatIsChosen()
{
    QFETCH(QString, gesture);
    QFETCH(int, clicks);
    QFETCH(int, chosen);
    const QStringList entries = {"a : u : one", "b : u : two", "c : u : three"};
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(entries));
    Form1 form(services);
    showUnlocked(form);
    clickItem(form, 1);
    int raised = 0;
    // Connected only after the initial clickItem, so that choice is not counted in raised.
    connect(form.lstMain, &SortedListBox::Click, [&] { ++raised; });

    SortedListBox *list = form.lstMain;
    const auto centreOf = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    if (gesture == "click") {
        clickItem(form, 2);
    } else if (gesture == "click again") {
        clickItem(form, 1);
    } else if (gesture == "drag out") {
        // Press on row 2 and release to the right of the viewport: row 2 must still end up chosen
        // with one Click.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centreOf(2));
        QTest::mouseMove(list->viewport(), QPoint(list->viewport()->width() + 40, centreOf(2).y()));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                            QPoint(list->viewport()->width() + 40, centreOf(2).y()));
    } else if (gesture == "ctrl click") {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    } else if (gesture == "click below") {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 5));
    } else if (gesture == "ctrl space") {
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }
    QCOMPARE(raised, clicks);
    QCOMPARE(list->ListIndex(), chosen);
    // Exactly one selected index, so the highlight never diverges from ListIndex.
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    // The text after the last space of a line is its password; e.g. "c : u : three" gives "three".
    QCOMPARE(form.Text10->text(), entries[chosen].section(' ', -1));
    QVERIFY(form.Command2->isEnabled());
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    // Deleting must remove precisely the chosen row, proving Delete follows ListIndex.
    QStringList left = entries;
    left.removeAt(chosen);
    QCOMPARE(list->items(), left);
}

void TestForm1EntryCommands::deleteRemovesTheChosenEntry()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : one", "b : u : two", "c : u : three"}));
    Form1 form(services);
    showUnlocked(form);
    clickItem(form, 1);
    // Filled so the check below shows that Delete also clears txtEncrypted.
    form.txtEncrypted->setText("something");
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.lstMain->items(), QStringList({"a : u : one", "c : u : three"}));
    QCOMPARE(form.lstMain->ListIndex(), -1);
    QCOMPARE(form.Text10->text(), QString());
    QCOMPARE(form.txtEncrypted->text(), QString());
    QVERIFY(!form.Command2->isEnabled());
    QVERIFY(services.messages.isEmpty());
}

void TestForm1EntryCommands::deleteWithNothingChosenDoesNothing()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : one", "b : u : two"}));
    Form1 form(services);
    showUnlocked(form);
    // Delete is enabled right after unlocking although nothing is chosen; clicking it then removes
    // nothing and leaves Text10 untouched.
    QVERIFY(form.Command2->isEnabled());
    form.Text10->setText("shown before");
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.lstMain->ListCount(), 2);
    QCOMPARE(form.Text10->text(), QStringLiteral("shown before"));
    QVERIFY(services.messages.isEmpty());
}

void TestForm1EntryCommands::deleteButtonFollowsTheChoice()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    QVERIFY(form.Command2->isEnabled());
    // Delete is disabled by each add and re-enabled by each choice, including choosing the same
    // row again.
    addEntry(form, "a", "", "1");
    QVERIFY(!form.Command2->isEnabled());
    clickItem(form, 0);
    QVERIFY(form.Command2->isEnabled());
    addEntry(form, "b", "", "2");
    QVERIFY(!form.Command2->isEnabled());
    clickItem(form, 0); // the same item again
    QVERIFY(form.Command2->isEnabled());
    // "a" sorts before "b", so row 0 is still the first entry and Text10 shows its password "1".
    QCOMPARE(form.Text10->text(), QStringLiteral("1"));
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QVERIFY(!form.Command2->isEnabled());
}

void TestForm1EntryCommands::unstorableEntriesAreRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("longer than 255 characters")
        << QString(200, 'p') << "me" << QString(60, 'w') << QStringList{"268", "255", "Program Name"};
    // Positions are counted from 1 within the named field; the first character of the user name is
    // outside the code page.
    QTest::newRow("character outside the code page in the user name")
        << "Mail" << QStringLiteral("\u010dern\u00fd") << "pw" << QStringList{"User Name", "position 1", "U+010D"};
    QTest::newRow("emoji in the password")
        << "Mail"
        << "me" << QStringLiteral("ok\U0001F600") << QStringList{"Password", "position 3", "U+1F600"};
    // In "Mail : me : " plus the password, the space at password position 33 is line position 45
    // (12 + 33), and both positions appear in the message.
    QTest::newRow("space at position 45, in the password")
        << "Mail"
        << "me" << QString(32, 'w') + QStringLiteral(" x")
        << QStringList{"Password", "a space", "position 33", "position 45"};
    // With 44 program characters, the separator's leading space lands on line position 45, so the
    // separator itself is refused there.
    QTest::newRow("separator at position 45") << QString(44, 'p') << "me"
                                              << "pw" << QStringList{"separator", "Program Name", "position 45"};
    QTest::newRow("control character at position 1") << QStringLiteral("\fMail") << "me"
                                                     << "pw" << QStringList{"Program Name", "U+000C", "position 1"};
}

void TestForm1EntryCommands::unstorableEntriesAreRefused()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, said);

    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, program, user, password);
    QCOMPARE(form.lstMain->ListCount(), 0);
    // verifyOneError expects a single recorded error whose text contains each string in said.
    verifyOneError(services, said);
    QCOMPARE(form.Text1->text(), program);
    QCOMPARE(form.Text9->text(), user);
    QCOMPARE(form.Text2->text(), password);
}

void TestForm1EntryCommands::addedEntriesSurviveCloseAndStart()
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
        Form1 form(services);
        showUnlocked(form);
        for (const Typed &entry : typed)
            addEntry(form, entry.program, entry.user, entry.password);
        // On failure the first recorded message's text is printed to show which entry was refused.
        QVERIFY2(services.messages.isEmpty(), qPrintable(services.messages.value(0).text));
        added = form.lstMain->items();
        QCOMPARE(added.size(), typed.size());
        form.close();
    }
    // Not shown or unlocked: the list is loaded at construction.
    Form1 again(services);
    QCOMPARE(again.lstMain->items(), added);
    QVERIFY(services.messages.isEmpty());
}

void TestForm1EntryCommands::emptyItemShowsEmptyPassword()
{
    RecordingServices services;
    // A blank line before the entry and two after it load as a single empty item, which sorts
    // ahead of the entry.
    services.files.insert(kListPath, "\r\n" + storedLine("b : u : two") + "\r\n\r\n");
    Form1 form(services);
    showUnlocked(form);
    QCOMPARE(form.lstMain->items(), QStringList({"", "b : u : two"}));
    clickItem(form, 1);
    // Choosing the empty item shows an empty password and still enables Delete.
    clickItem(form, 0);
    QCOMPARE(form.Text10->text(), QString());
    QVERIFY(form.Command2->isEnabled());
    QString rest = QStringLiteral(" ");
    // dhLastWord on empty text returns empty and overwrites rest, even though rest held a space
    // before the call.
    QCOMPARE(form.dhLastWord(QString(), rest), QString());
    QCOMPARE(rest, QString());
}

void TestForm1EntryCommands::copyBeforeChoosingCopiesEmptyText()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    // Copy writes even when nothing has been chosen, so the clipboard receives one empty string.
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QCOMPARE(services.clipboardWrites, 1);
    QCOMPARE(services.clipboard, QString());
}

void TestForm1EntryCommands::listIsCapped_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("toDelete");
    // 32766 is the cap; the expected message gives the count to delete as words.
    QTest::newRow("at the cap") << 32766 << "delete an entry";
    QTest::newRow("a file written elsewhere, over the cap")
        << 40000 << "delete " + QLocale().toString(7235) + " entries";
}

void TestForm1EntryCommands::listIsCapped()
{
    QFETCH(int, loaded);
    QFETCH(QString, toDelete);
    QStringList entries;
    for (int i = 0; i < loaded; ++i)
        entries.append(QStringLiteral("entry %1 : u : p").arg(i, 5, 10, QLatin1Char('0')));
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(entries));
    Form1 form(services);
    showUnlocked(form);
    QCOMPARE(form.lstMain->ListCount(), loaded);
    addEntry(form, "one", "too", "many");
    QCOMPARE(form.lstMain->ListCount(), loaded);
    // The numbers as the user's locale writes them.
    formdriving::verifyOneError(services, {"holds " + QLocale().toString(loaded), QLocale().toString(32766), toDelete});
    QCOMPARE(form.Text1->text(), QStringLiteral("one"));

    // One entry deleted at the cap makes room for one.
    clickItem(form, 0);
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    addEntry(form, "one", "too", "many");
    // At the cap, one deletion frees a slot and the add succeeds (32766 − 1 + 1). At 40000 it
    // leaves 39999, still over the cap, so the add is refused again and a second message is
    // recorded.
    QCOMPARE(form.lstMain->ListCount(), loaded == 32766 ? loaded : loaded - 1);
    QCOMPARE(services.messages.size(), loaded == 32766 ? 1 : 2);
}

void TestForm1EntryCommands::windowCipherMatchesTheFile()
{
    RecordingServices services;
    Form1 form(services);
    // Expected cipher outputs are fixed values that must match how the list file is encoded.
    QCOMPARE(form.CryptText("abc"), QStringLiteral("```"));
    QCOMPARE(form.CryptText("Mail"), QStringLiteral("Lcjh"));
    // Applying CryptText twice returns the original text, including characters beyond ASCII.
    QCOMPARE(form.CryptText(form.CryptText("Caf\u00e9 \u20ac")), QStringLiteral("Caf\u00e9 \u20ac"));
    // A null result marks text that cannot be encoded: a character outside the code page, or more
    // than 255 characters.
    QVERIFY(form.CryptText(QStringLiteral("\u010d")).isNull());
    QVERIFY(form.CryptText(QString(256, 'a')).isNull());
}

QTEST_MAIN(TestForm1EntryCommands)
#include "test_form1_entry_commands.moc"
