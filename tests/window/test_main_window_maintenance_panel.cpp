/*
 * Tests the maintenance panel, whose backup writes the current list to the list file and then
 * copies it to the backup file. Restore copies the backup over the list file and reloads the list
 * from it. Each test seeds files in a RecordingServices and may mark paths in failingWrites or
 * unprovenWrites. It then checks the message shown, the bytes left in each file, the entries shown
 * and whether the panel closed. The order matters: a failed list write stops the backup before the
 * copy, and a damaged list file is kept aside as .unread before a restore overwrites it.
 */
#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"

using namespace ostrane;
using namespace windowdriving;

namespace {

const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
const QString kBackupPath = RecordingServices::path(QStringLiteral("Ostrane.bak"));
// Success messages expected after a backup and after a restore; failures show other messages
// instead.
const Message kBackedUp = Message::information("Success!", "Password List has been backed up!");
const Message kRestored = Message::information("Success!", "Password List has been restored!");

} // namespace

class TestMainWindowMaintenancePanel : public QObject {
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
    void restoreInPlaceButNotProven();
    void restoredBackupNotReadWhole();
    void restoreKeepsADamagedListFileFirst();
    void restoreKeepsTheShownPassword();
};

// Two clicks open and close the panel, and toggling alone writes no file.
void TestMainWindowMaintenancePanel::toggleShowsAndHides()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    QTest::mouseClick(window.maintenanceButton, Qt::LeftButton);
    QVERIFY(window.maintenancePanel->isVisible());
    QTest::mouseClick(window.maintenanceButton, Qt::LeftButton);
    QVERIFY(window.maintenancePanel->isHidden());
    QVERIFY(services.files.isEmpty());
}

// With both panels open, the backup button is topmost at its centre. A point at x 100, 20 pixels
// below the maintenance panel's bottom, lands on the options panel, so the maintenance panel lies
// in front without covering all of it.
void TestMainWindowMaintenancePanel::panelLiesInFrontOfTheOptionsPanel()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    QTest::mouseClick(window.maintenanceButton, Qt::LeftButton);
    const QPoint backupButton = window.backupButton->mapTo(&window, window.backupButton->rect().center());
    QCOMPARE(window.childAt(backupButton), window.backupButton);
    const QPoint listBelowPanel = QPoint(100, window.maintenancePanel->geometry().bottom() + 20);
    QVERIFY(window.optionsPanel->isAncestorOf(window.childAt(listBelowPanel)) ||
            window.childAt(listBelowPanel) == window.optionsPanel);
}

// The backup holds the entry b added after loading, because the list is written first. Restoring
// then drops c, clears the selection and closes the panel, leaving both files as backed up.
void TestMainWindowMaintenancePanel::backupAddRestore()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : 1"}));
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, "b", "u", "2");
    QTest::mouseClick(window.maintenanceButton, Qt::LeftButton);
    QTest::mouseClick(window.backupButton, Qt::LeftButton);
    QCOMPARE(services.messages, QList<Message>{kBackedUp});
    QVERIFY(window.maintenancePanel->isHidden());
    const QByteArray backedUp = listFileOf({"a : u : 1", "b : u : 2"});
    QCOMPARE(services.files.value(kListPath), backedUp);
    QCOMPARE(services.files.value(kBackupPath), backedUp);

    addEntry(window, "c", "u", "3");
    QTest::mouseClick(window.maintenanceButton, Qt::LeftButton);
    QTest::mouseClick(window.restoreButton, Qt::LeftButton);
    QCOMPARE(services.messages, QList<Message>({kBackedUp, kRestored}));
    QVERIFY(window.maintenancePanel->isHidden());
    QCOMPARE(window.entryList->items(), QStringList({"a : u : 1", "b : u : 2"}));
    QCOMPARE(window.entryList->chosenRow(), -1);
    QCOMPARE(services.files.value(kListPath), backedUp);
    QCOMPARE(services.files.value(kBackupPath), backedUp);
}

// An empty list is written as a lone line ending, and restoring that backup empties the list again
// even after x was added.
void TestMainWindowMaintenancePanel::backupOfAnEmptyList()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    window.backUpList();
    QCOMPARE(services.files.value(kListPath), QByteArray("\r\n"));
    QCOMPARE(services.files.value(kBackupPath), QByteArray("\r\n"));
    addEntry(window, "x", "", "y");
    window.restoreList();
    QCOMPARE(window.entryList->count(), 0);
    QCOMPARE(services.messages, QList<Message>({kBackedUp, kRestored}));
}

// With no backup file, the single error names the backup path. The shown list keeps the unsaved
// entry b, neither file changes and the panel stays open.
void TestMainWindowMaintenancePanel::restoreWithoutBackup()
{
    const QByteArray file = listFileOf({"a : u : 1"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, "b", "u", "2");
    window.toggleMaintenancePanel();
    window.restoreList();
    verifyOneError(services, {kBackupPath, "no backup"});
    QCOMPARE(window.entryList->items(), QStringList({"a : u : 1", "b : u : 2"}));
    QCOMPARE(services.files.value(kListPath), file);
    QVERIFY(!services.files.contains(kBackupPath));
    QVERIFY(window.maintenancePanel->isVisible());
}

// When the list file cannot be written, the error carries the system text and the old backup is
// untouched, so the copy is never attempted.
void TestMainWindowMaintenancePanel::backupWhoseListWriteFails()
{
    const QByteArray file = listFileOf({"a : u : 1"});
    const QByteArray oldBackup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.files.insert(kBackupPath, oldBackup);
    services.failingWrites.insert(kListPath, "No space left on device");
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, "b", "u", "2");
    window.toggleMaintenancePanel();
    window.backUpList();
    verifyOneError(services, {kListPath, "No space left on device"});
    QCOMPARE(services.files.value(kListPath), file);
    QCOMPARE(services.files.value(kBackupPath), oldBackup);
    QVERIFY(window.maintenancePanel->isVisible());
}

// Here the list write succeeds, so the list file already holds b when the copy fails, and the old
// backup survives.
void TestMainWindowMaintenancePanel::backupWhoseCopyFails()
{
    const QByteArray oldBackup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kBackupPath, oldBackup);
    services.failingWrites.insert(kBackupPath, "Permission denied");
    MainWindow window(services);
    showUnlocked(window);
    addEntry(window, "b", "u", "2");
    window.backUpList();
    verifyOneError(services, {kBackupPath, "Permission denied"});
    QCOMPARE(services.files.value(kBackupPath), oldBackup);
    QCOMPARE(services.files.value(kListPath), listFileOf({"b : u : 2"}));
}

// A failed write over the list file is reported against the backup path; the shown list and both
// files stay as they were.
void TestMainWindowMaintenancePanel::restoreWhoseCopyFails()
{
    const QByteArray file = listFileOf({"a : u : 1"});
    const QByteArray backup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.files.insert(kBackupPath, backup);
    services.failingWrites.insert(kListPath, "Input/output error");
    MainWindow window(services);
    showUnlocked(window);
    window.restoreList();
    verifyOneError(services, {kBackupPath, "Input/output error"});
    QCOMPARE(window.entryList->items(), QStringList({"a : u : 1"}));
    QCOMPARE(services.files.value(kListPath), file);
    QCOMPARE(services.files.value(kBackupPath), backup);
}

// The backup stands as the list file although its folder could not be synced: the window shows
// what the list file now holds, the user is told it may not survive a power cut, and the close
// writes and syncs it again.
void TestMainWindowMaintenancePanel::restoreInPlaceButNotProven()
{
    const QByteArray backup = listFileOf({"old : u : 0"});
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : 1"}));
    services.files.insert(kBackupPath, backup);
    // unprovenWrites lets the write succeed but report that it could not be made durable.
    services.unprovenWrites.insert(kListPath, "its folder could not be synced to disk");
    MainWindow window(services);
    showUnlocked(window);
    window.restoreList();
    verifyOneError(services, {kListPath, "now holds the backup", "its folder could not be synced"});
    QCOMPARE(window.entryList->items(), QStringList({"old : u : 0"}));
    QVERIFY(window.maintenancePanel->isHidden());

    // Clearing both lets the close write count cleanly: exactly one write of the list file,
    // holding the backup's bytes.
    services.unprovenWrites.clear();
    services.writeLog.clear();
    window.close();
    QCOMPARE(services.writeLog.count(kListPath), 1);
    QCOMPARE(services.files.value(kListPath), backup);
}

void TestMainWindowMaintenancePanel::restoredBackupNotReadWhole()
{
    // One readable line, a 300-byte line of q that cannot be read, a second readable line and a
    // closing blank line.
    const QByteArray damagedBackup =
        storedLine("kept : u : 1") + "\r\n" + QByteArray(300, 'q') + "\r\n" + storedLine("also : u : 2") + "\r\n\r\n";
    RecordingServices services;
    services.files.insert(kBackupPath, damagedBackup);
    {
        MainWindow window(services);
        showUnlocked(window);
        window.toggleMaintenancePanel();
        window.restoreList();
        // The readable entries come back sorted, also before kept, with one Warning! message. The
        // damaged backup itself is kept, its bytes are copied to .unread, and the close rewrites
        // the list file from the readable entries only.
        QCOMPARE(window.entryList->items(), QStringList({"also : u : 2", "kept : u : 1"}));
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().title, QStringLiteral("Warning!"));
        QVERIFY(window.maintenancePanel->isHidden());
        window.close();
    }
    QCOMPARE(services.files.value(kBackupPath), damagedBackup);
    QCOMPARE(services.files.value(kListPath + ".unread"), damagedBackup);
    QCOMPARE(services.files.value(kListPath), listFileOf({"also : u : 2", "kept : u : 1"}));
}

void TestMainWindowMaintenancePanel::restoreKeepsADamagedListFileFirst()
{
    // The damaged list file must be copied to .unread before the backup replaces it, or its
    // unreadable bytes would be lost.
    const QByteArray damaged = storedLine("a : u : 1") + "\r\n" + QByteArray(256, 'q') + "\r\n\r\n";
    const QByteArray backup = listFileOf({"b : u : 2"});
    RecordingServices services;
    services.files.insert(kListPath, damaged);
    services.files.insert(kBackupPath, backup);
    MainWindow window(services);
    showUnlocked(window);
    window.restoreList();
    QCOMPARE(services.files.value(kListPath + ".unread"), damaged);
    QCOMPARE(services.files.value(kListPath), backup);
    QCOMPARE(window.entryList->items(), QStringList({"b : u : 2"}));
    QCOMPARE(services.messages.last(), kRestored);
}

// Restoring clears the chosen row but leaves "shown" in the password box, and copying still yields
// it. Delete, with no row chosen, leaves the restored list as it is.
void TestMainWindowMaintenancePanel::restoreKeepsTheShownPassword()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : shown"}));
    services.files.insert(kBackupPath, listFileOf({"b : u : other"}));
    MainWindow window(services);
    showUnlocked(window);
    clickItem(window, 0);
    window.restoreList();
    QCOMPARE(window.entryList->chosenRow(), -1);
    QCOMPARE(window.chosenPasswordBox->text(), QStringLiteral("shown"));
    QTest::mouseClick(window.copyPasswordButton, Qt::LeftButton);
    QCOMPARE(services.clipboard, QStringLiteral("shown"));
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QCOMPARE(window.entryList->items(), QStringList({"b : u : other"}));
}

QTEST_MAIN(TestMainWindowMaintenancePanel)
#include "test_main_window_maintenance_panel.moc"
