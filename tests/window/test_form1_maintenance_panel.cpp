/*
 * Drives the maintenance panel of Form1 (Frame3, toggled by Command11) against a RecordingServices
 * object that keeps files, settings, messages and a write log in memory. Each test seeds the list
 * file and the backup path, builds a Form1, unlocks it with showUnlocked, then presses Command9
 * (backup) or Command10 (restore), by mouse click or by calling the click handler directly. The
 * checks read services.files, services.messages and lstMain afterwards. The cases show that a
 * backup writes the list file first and then copies it to the backup path, and that a restore
 * copies the backup over the list file and reloads the list. A failed step leaves the files it had
 * not yet reached unchanged, reports exactly one error, and keeps the panel open.
 */
#include "runtime/recording_services.h"
#include "support/form_driving.h"
#include "support/stored_line.h"

using namespace ostrane;
using namespace formdriving;

namespace {

// Built through RecordingServices::path so these are the same keys under which the tests seed and
// read services.files.
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
const QString kBackupPath = RecordingServices::path(QStringLiteral("Ostrane.bak"));
// Messages are compared by value against services.messages, so title and text must match exactly
// what the form shows.
const Message kBackedUp = Message::information("Success!", "Password List has been backed up!");
const Message kRestored = Message::information("Success!", "Password List has been restored!");

} // namespace

// Each private slot runs as its own test case under the main that QTEST_MAIN generates, each with
// fresh services and a fresh form.
class TestForm1MaintenancePanel : public QObject {
    Q_OBJECT
private slots:
    void toggleShowsAndHides();
    void panelLiesInFrontOfTheOptionsPanel();
    void backupAddRestore();
    void backupOfAnEmptyList();
    void restoreWithoutBackup();
    void backupWhoseListWriteFails();
    void backupWhoseCopyFails();
    void restoreWhoseCopyFails();
    void restoredBackupNotReadWhole();
    void restoreKeepsADamagedListFileFirst();
    void restoreKeepsTheShownPassword();
};

// Two clicks show and then hide the panel; the last check proves that toggling alone reads or
// writes no file.
void TestForm1MaintenancePanel::toggleShowsAndHides()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    QTest::mouseClick(form.Command11, Qt::LeftButton);
    QVERIFY(form.Frame3->isVisible());
    QTest::mouseClick(form.Command11, Qt::LeftButton);
    QVERIFY(form.Frame3->isHidden());
    QVERIFY(services.files.isEmpty());
}

// With the Options panel (Frame1) opened first, the maintenance panel must still be stacked above
// it and Frame1 must remain beneath. Using the startup test's twip table at 15 twips per pixel,
// Frame3 spans y 216 to 264, so the probe lands at y 284, inside Frame1's span of 40 to 304.
void TestForm1MaintenancePanel::panelLiesInFrontOfTheOptionsPanel()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    QTest::mouseClick(form.Command11, Qt::LeftButton);
    // childAt takes form coordinates, so Command9's centre is mapped from its own coordinates
    // first; any sibling drawn over it would be returned instead of Command9.
    const QPoint backupButton = form.Command9->mapTo(&form, form.Command9->rect().center());
    QCOMPARE(form.childAt(backupButton), form.Command9);
    const QPoint listBelowPanel = QPoint(100, form.Frame3->geometry().bottom() + 20);
    QVERIFY(form.Frame1->isAncestorOf(form.childAt(listBelowPanel)) || form.childAt(listBelowPanel) == form.Frame1);
}

// Entry b exists only in the window until the backup, which must write it to both files. Entry c
// is added after the backup, so the restore must drop it, clear the selection and leave both files
// as they were.
void TestForm1MaintenancePanel::backupAddRestore()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : 1"}));
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, "b", "u", "2");
    QTest::mouseClick(form.Command11, Qt::LeftButton);
    QTest::mouseClick(form.Command9, Qt::LeftButton);
    QCOMPARE(services.messages, QList<Message>{kBackedUp});
    // A successful backup also closes the panel.
    QVERIFY(form.Frame3->isHidden());
    const QByteArray backedUp = listFileOf({"a : u : 1", "b : u : 2"});
    QCOMPARE(services.files.value(kListPath), backedUp);
    QCOMPARE(services.files.value(kBackupPath), backedUp);

    addEntry(form, "c", "u", "3");
    QTest::mouseClick(form.Command11, Qt::LeftButton);
    QTest::mouseClick(form.Command10, Qt::LeftButton);
    QCOMPARE(services.messages, QList<Message>({kBackedUp, kRestored}));
    QVERIFY(form.Frame3->isHidden());
    QCOMPARE(form.lstMain->items(), QStringList({"a : u : 1", "b : u : 2"}));
    QCOMPARE(form.lstMain->ListIndex(), -1);
    QCOMPARE(services.files.value(kListPath), backedUp);
    QCOMPARE(services.files.value(kBackupPath), backedUp);
}

// With no list file and no entries, the stored form of an empty list is the two bytes CR LF, which
// is also what firstRun expects. The handlers are called directly, so they work without the panel
// being shown.
void TestForm1MaintenancePanel::backupOfAnEmptyList()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    form.Command9_Click();
    QCOMPARE(services.files.value(kListPath), QByteArray("\r\n"));
    QCOMPARE(services.files.value(kBackupPath), QByteArray("\r\n"));
    // An entry with an empty user name is added so that the restore has something to remove,
    // bringing the count back to 0.
    addEntry(form, "x", "", "y");
    form.Command10_Click();
    QCOMPARE(form.lstMain->ListCount(), 0);
    QCOMPARE(services.messages, QList<Message>({kBackedUp, kRestored}));
}

// With nothing at the backup path, restore reports a single error naming that path. The unsaved
// entry b stays in the window, no file is created or changed, and the panel stays open, unlike
// after a success.
void TestForm1MaintenancePanel::restoreWithoutBackup()
{
    const QByteArray file = listFileOf({"a : u : 1"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, "b", "u", "2");
    form.Command11_Click();
    form.Command10_Click();
    verifyOneError(services, {kBackupPath, "no backup"});
    QCOMPARE(form.lstMain->items(), QStringList({"a : u : 1", "b : u : 2"}));
    QCOMPARE(services.files.value(kListPath), file);
    QVERIFY(!services.files.contains(kBackupPath));
    QVERIFY(form.Frame3->isVisible());
}

// The list file is written first, so a failure there stops the backup before the old backup is
// touched. Both files keep their earlier bytes.
void TestForm1MaintenancePanel::backupWhoseListWriteFails()
{
    const QByteArray file = listFileOf({"a : u : 1"});
    const QByteArray oldBackup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.files.insert(kBackupPath, oldBackup);
    services.failingWrites.insert(kListPath, "No space left on device");
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, "b", "u", "2");
    form.Command11_Click();
    form.Command9_Click();
    verifyOneError(services, {kListPath, "No space left on device"});
    QCOMPARE(services.files.value(kListPath), file);
    QCOMPARE(services.files.value(kBackupPath), oldBackup);
    QVERIFY(form.Frame3->isVisible());
}

// There is no list file at first, and the write to the backup path fails. The list file has
// already been written with b, while the old backup survives, which shows the write order.
void TestForm1MaintenancePanel::backupWhoseCopyFails()
{
    const QByteArray oldBackup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kBackupPath, oldBackup);
    services.failingWrites.insert(kBackupPath, "Permission denied");
    Form1 form(services);
    showUnlocked(form);
    addEntry(form, "b", "u", "2");
    form.Command9_Click();
    verifyOneError(services, {kBackupPath, "Permission denied"});
    QCOMPARE(services.files.value(kBackupPath), oldBackup);
    QCOMPARE(services.files.value(kListPath), listFileOf({"b : u : 2"}));
}

// The failing write is registered on the list path because restore writes the backup's bytes
// there, yet the error is expected to name the backup path. The window keeps showing the list it
// loaded.
void TestForm1MaintenancePanel::restoreWhoseCopyFails()
{
    const QByteArray file = listFileOf({"a : u : 1"});
    const QByteArray backup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.files.insert(kBackupPath, backup);
    services.failingWrites.insert(kListPath, "Input/output error");
    Form1 form(services);
    showUnlocked(form);
    form.Command10_Click();
    verifyOneError(services, {kBackupPath, "Input/output error"});
    QCOMPARE(form.lstMain->items(), QStringList({"a : u : 1"}));
    QCOMPARE(services.files.value(kListPath), file);
    QCOMPARE(services.files.value(kBackupPath), backup);
}

// The middle line is 300 raw 'q' bytes between two stored lines, so only the two readable entries
// come back, sorted ignoring case. A Warning! replaces the Restored message.
void TestForm1MaintenancePanel::restoredBackupNotReadWhole()
{
    const QByteArray damagedBackup =
        storedLine("kept : u : 1") + "\r\n" + QByteArray(300, 'q') + "\r\n" + storedLine("also : u : 2") + "\r\n\r\n";
    RecordingServices services;
    services.files.insert(kBackupPath, damagedBackup);
    {
        Form1 form(services);
        showUnlocked(form);
        form.Command11_Click();
        form.Command10_Click();
        QCOMPARE(form.lstMain->items(), QStringList({"also : u : 2", "kept : u : 1"}));
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().title, QStringLiteral("Warning!"));
        QVERIFY(form.Frame3->isHidden());
        // Closing inside the block unloads the form; only then are the kept copy and the rewritten
        // list file checked.
        form.close();
    }
    // The backup itself is left as it was; the complete damaged bytes go to the list path plus
    // ".unread", and the list file keeps only the readable entries.
    QCOMPARE(services.files.value(kBackupPath), damagedBackup);
    QCOMPARE(services.files.value(kListPath + ".unread"), damagedBackup);
    QCOMPARE(services.files.value(kListPath), listFileOf({"also : u : 2", "kept : u : 1"}));
}

// The damaged list file is loaded at start-up, so restore must keep its bytes at ".unread" before
// writing the backup over it.
void TestForm1MaintenancePanel::restoreKeepsADamagedListFileFirst()
{
    const QByteArray damaged = storedLine("a : u : 1") + "\r\n" + QByteArray(256, 'q') + "\r\n\r\n";
    const QByteArray backup = listFileOf({"b : u : 2"});
    RecordingServices services;
    services.files.insert(kListPath, damaged);
    services.files.insert(kBackupPath, backup);
    Form1 form(services);
    showUnlocked(form);
    form.Command10_Click();
    QCOMPARE(services.files.value(kListPath + ".unread"), damaged);
    QCOMPARE(services.files.value(kListPath), backup);
    QCOMPARE(form.lstMain->items(), QStringList({"b : u : 2"}));
    // last() is used because the damaged load may put a warning ahead of the Restored message.
    QCOMPARE(services.messages.last(), kRestored);
}

// Selecting row 0 puts its password "shown" into Text10. Restore clears the selection but leaves
// Text10, and Copy PW still copies that text.
void TestForm1MaintenancePanel::restoreKeepsTheShownPassword()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : shown"}));
    services.files.insert(kBackupPath, listFileOf({"b : u : other"}));
    Form1 form(services);
    showUnlocked(form);
    clickItem(form, 0);
    form.Command10_Click();
    QCOMPARE(form.lstMain->ListIndex(), -1);
    QCOMPARE(form.Text10->text(), QStringLiteral("shown"));
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    QCOMPARE(services.clipboard, QStringLiteral("shown"));
    // With no selection after the restore, Delete removes nothing, so the restored list is
    // unchanged.
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.lstMain->items(), QStringList({"b : u : other"}));
}

// Because the test class is declared in this .cpp file, the moc output included next supplies its
// Q_OBJECT meta code.
QTEST_MAIN(TestForm1MaintenancePanel)
#include "test_form1_maintenance_panel.moc"
