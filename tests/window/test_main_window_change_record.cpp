// The record of a run's changes beside the list file: every change is in it before the command
// returns, the next start gives back what a run that ended badly did not save, exactly once, and
// the record goes once what it holds is stored.

#include "core/change_record.h"
#include "runtime/recording_services.h"
#include "store/list_file_codec.h"
#include "support/window_driving.h"

#include <QApplication>
#include <QLocale>

#include <memory>

using namespace ostrane;
using namespace windowdriving;

Q_DECLARE_METATYPE(ostrane::SaveFailureChoice)

namespace {

const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
const QString kBackupPath = RecordingServices::path(QStringLiteral("Ostrane.bak"));
const QString kRecordPath = RecordingServices::path(QStringLiteral("Ostrane.dat.changes"));
const QString kSetting = RecordingServices::settingName(MainWindow::kMasterPasswordSetting);
const QString kStored = QStringLiteral("open sesame");

QByteArray listFileOf(const QStringList &entries)
{
    return *encodeListFile(entries);
}

QStringList entriesIn(const QByteArray &listFile)
{
    return decodeListFile(listFile).entries.texts();
}

std::string stdBytes(const QByteArray &bytes)
{
    return bytes.toStdString();
}

ChangeRecord recordIn(const RecordingServices &services)
{
    return parseChangeRecord(stdBytes(services.files.value(kRecordPath)));
}

// Services holding a list file of these entries and the stored master password.
std::unique_ptr<RecordingServices> servicesWith(const QStringList &entries)
{
    auto services = std::make_unique<RecordingServices>();
    services->settings.insert(kSetting, kStored);
    services->files.insert(kListPath, listFileOf(entries));
    return services;
}

// A window that has read everything, past the lock screen with `password`.
std::unique_ptr<MainWindow> startWith(RecordingServices &services, const QString &password = kStored)
{
    auto window = std::make_unique<MainWindow>(services);
    window->show();
    window->loginPasswordBox->setText(password);
    window->unlock();
    return window;
}

void addTo(MainWindow &window, const QString &program, const QString &password)
{
    addEntry(window, program, QStringLiteral("me"), password);
}

void deleteFrom(MainWindow &window, const QString &entryLine)
{
    const int row = window.entryList->rowOf(entryLine);
    QVERIFY(row >= 0);
    clickItem(window, row);
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
}

void saveMasterPassword(MainWindow &window, const QString &password)
{
    window.openOptions();
    window.masterPasswordBox->setText(password);
    window.confirmPasswordBox->setText(password);
    window.saveMasterPassword();
}

// A run that ends badly: the window goes without unloading, as when the process is killed.
void crash(std::unique_ptr<MainWindow> &window)
{
    window->hide();
    window.reset();
}

std::int64_t twelfthOfDecemberAt1403()
{
    return QDateTime(QDate(QDate::currentDate().year(), 12, 12), QTime(14, 3)).toSecsSinceEpoch();
}

QByteArray recordBytes(const std::vector<Change> &changes)
{
    std::string bytes = changeRecordHeader(twelfthOfDecemberAt1403() - 600);
    for (const Change &change : changes)
        bytes += encodedChange(change);
    return QByteArray::fromStdString(bytes);
}

Change entryChange(ChangeKind kind, const QString &entryLine)
{
    return {kind, twelfthOfDecemberAt1403(), stdBytes(listFileOf({entryLine}).chopped(4))};
}

Change listFileChange(const QByteArray &listFile)
{
    return {ChangeKind::ListFile, twelfthOfDecemberAt1403() - 600, listFileMark(stdBytes(listFile))};
}

} // namespace

class TestMainWindowChangeRecord : public QObject {
    Q_OBJECT
private slots:
    void everyChangeIsRecordedAtOnce();
    void aCrashedRunComesBack_data();
    void aCrashedRunComesBack();
    void theRecoveryIsToldInOneMessage();
    void aWrongPasswordKeepsTheRecord();
    void nothingComesBackTwice();
    void aSaveThatStoppedHalfwayIsNotAppliedAgain();
    void backupAndRestoreKeepTheRecordTrue();
    void theRecordGoesOnceStored_data();
    void theRecordGoesOnceStored();
    void aDamagedRecord_data();
    void aDamagedRecord();
    void aRecordThatCannotBeWrittenIsToldOnce();
    void aRefusedStartNeverReadsTheRecord();
};

// Each command adds just its own change to the record, and nothing else is written.
void TestMainWindowChangeRecord::everyChangeIsRecordedAtOnce()
{
    auto services = servicesWith({"Bank : me : 1"});
    auto window = startWith(*services);
    QVERIFY(!services->files.contains(kRecordPath)); // a run that changes nothing leaves no record

    addTo(*window, "Mail", "2");
    ChangeRecord record = recordIn(*services);
    QCOMPARE(record.status, ChangeRecord::Status::Whole);
    QCOMPARE(record.changes.size(), std::size_t(2));
    QCOMPARE(record.changes[0].bytes, listFileMark(stdBytes(services->files.value(kListPath))));
    QCOMPARE(record.changes[1].kind, ChangeKind::Added);

    deleteFrom(*window, "Bank : me : 1");
    saveMasterPassword(*window, "n\u00e9w");
    record = recordIn(*services);
    QCOMPARE(record.changes.size(), std::size_t(4));
    QCOMPARE(record.changes[2].kind, ChangeKind::Deleted);
    QCOMPARE(record.changes[3].kind, ChangeKind::MasterPassword);

    // Appended change by change, each no bigger than itself, synced within a second.
    QCOMPARE(services->appendLog.size(), 3);
    for (const RecordingServices::Append &append : services->appendLog.mid(1)) {
        QVERIFY2(append.bytes < 100, qPrintable(QString::number(append.bytes)));
        QCOMPARE(append.when, SyncWhen::WithinASecond);
    }
    QVERIFY(services->writeLog.isEmpty());
    QCOMPARE(services->files.value(kListPath), listFileOf({"Bank : me : 1"}));
    QCOMPARE(services->settings.value(kSetting), kStored);
}

void TestMainWindowChangeRecord::aCrashedRunComesBack_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("password"); // saved on the options panel; empty: not changed
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("an entry added") << QStringList{"Mail"} << QStringList{} << QString()
                                    << QStringList{"Bank : me : 1", "Mail : me : pw-Mail", "Shop : me : 3"};
    QTest::newRow("an entry deleted") << QStringList{} << QStringList{"Shop : me : 3"} << QString()
                                      << QStringList{"Bank : me : 1"};
    QTest::newRow("the master password changed")
        << QStringList{} << QStringList{} << "changed" << QStringList{"Bank : me : 1", "Shop : me : 3"};
    QTest::newRow("added, then deleted again") << QStringList{"Mail"} << QStringList{"Mail : me : pw-Mail"} << QString()
                                               << QStringList{"Bank : me : 1", "Shop : me : 3"};
    QTest::newRow("an entry like another but for case") << QStringList{"bank"} << QStringList{"Bank : me : 1"} << "x"
                                                        << QStringList{"bank : me : pw-bank", "Shop : me : 3"};
}

// After a run that ended badly, the right master password brings its changes back into the
// window, and they are saved at close like any change.
void TestMainWindowChangeRecord::aCrashedRunComesBack()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, deleted);
    QFETCH(QString, password);
    QFETCH(QStringList, entries);
    auto services = servicesWith({"Bank : me : 1", "Shop : me : 3"});
    auto window = startWith(*services);
    for (const QString &program : added)
        addTo(*window, program, "pw-" + program);
    for (const QString &entryLine : deleted)
        deleteFrom(*window, entryLine);
    if (!password.isEmpty())
        saveMasterPassword(*window, password);
    crash(window);

    services->messages.clear();
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), entries);
    QCOMPARE(window->masterPasswordBox->text(), password.isEmpty() ? kStored : password);
    QCOMPARE(services->messages.size(), 1);
    QCOMPARE(services->messages.first().title, QStringLiteral("Recovered!"));

    window->close();
    QVERIFY(window->isUnloaded());
    QCOMPARE(entriesIn(services->files.value(kListPath)), entries);
    QCOMPARE(services->settings.value(kSetting), password.isEmpty() ? kStored : password);
    QVERIFY(!services->files.contains(kRecordPath));
}

void TestMainWindowChangeRecord::theRecoveryIsToldInOneMessage()
{
    auto services = servicesWith({"Bank : me : 1"});
    const QByteArray listFile = services->files.value(kListPath);
    services->files.insert(kRecordPath,
                           recordBytes({listFileChange(listFile), entryChange(ChangeKind::Added, "Mail : me : 2"),
                                        entryChange(ChangeKind::Added, "Shop : me : 3"),
                                        entryChange(ChangeKind::Deleted, "Bank : me : 1")}));
    auto window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Mail : me : 2", "Shop : me : 3"}));
    QCOMPARE(services->messages,
             QList<Message>{Message::information(
                 "Recovered!", "2 entries added and 1 deleted in the run that ended on 12 December at 14:03 were "
                               "recovered. They are saved when Ostrane closes, like any change.")});
}

// The lock screen checks the stored master password; a wrong one ends the run and leaves the
// record and the list file exactly as they were, for the next start.
void TestMainWindowChangeRecord::aWrongPasswordKeepsTheRecord()
{
    auto services = servicesWith({"Mail : you : 2", "Bank : me : 1"}); // out of order: a close would sort it
    auto window = startWith(*services);
    addTo(*window, "Shop", "3");
    saveMasterPassword(*window, "new one");
    crash(window);
    const QByteArray record = services->files.value(kRecordPath);
    const QByteArray listFile = services->files.value(kListPath);

    for (const QString &wrong : {QStringLiteral("new one"), QStringLiteral("guess")}) {
        window = startWith(*services, wrong);
        QVERIFY(window->isUnloaded());
        QCOMPARE(services->files.value(kRecordPath), record);
        QCOMPARE(services->files.value(kListPath), listFile);
        QCOMPARE(services->settings.value(kSetting), kStored);
        window.reset();
    }
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Bank : me : 1", "Mail : you : 2", "Shop : me : 3"}));
    QCOMPARE(window->masterPasswordBox->text(), QStringLiteral("new one"));
}

// A run that recovered and then ended badly too: the next start applies every change once.
void TestMainWindowChangeRecord::nothingComesBackTwice()
{
    auto services = servicesWith({"Bank : me : 1"});
    auto window = startWith(*services);
    addTo(*window, "Mail", "2");
    crash(window);
    window = startWith(*services);
    addTo(*window, "Shop", "3");
    deleteFrom(*window, "Bank : me : 1");
    crash(window);
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Mail : me : 2", "Shop : me : 3"}));
    crash(window);
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Mail : me : 2", "Shop : me : 3"}));
}

// The list file was saved, the settings were not, and the user went back to the window, which
// then died: the entries saved are not added again.
void TestMainWindowChangeRecord::aSaveThatStoppedHalfwayIsNotAppliedAgain()
{
    auto services = servicesWith({"Bank : me : 1"});
    auto window = startWith(*services);
    addTo(*window, "Mail", "2");
    saveMasterPassword(*window, "new one");
    services->failingSettingWrite = QStringLiteral("Read-only file system");
    services->onSaveFailure = [](const QString &) { return SaveFailureChoice::KeepOpen; };
    window->close();
    QVERIFY(!window->isUnloaded());
    QCOMPARE(entriesIn(services->files.value(kListPath)), QStringList({"Bank : me : 1", "Mail : me : 2"}));
    crash(window);

    services->failingSettingWrite.clear();
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Bank : me : 1", "Mail : me : 2"}));
    QCOMPARE(window->masterPasswordBox->text(), QStringLiteral("new one"));
}

void TestMainWindowChangeRecord::backupAndRestoreKeepTheRecordTrue()
{
    // A backup writes the list file: what came before it is there, what came after comes back.
    auto services = servicesWith({"Bank : me : 1"});
    auto window = startWith(*services);
    addTo(*window, "Mail", "2");
    window->backUpList();
    addTo(*window, "Shop", "3");
    crash(window);
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Bank : me : 1", "Mail : me : 2", "Shop : me : 3"}));
    crash(window);

    // A restore comes back as the restored list and what came after it.
    services = servicesWith({"Bank : me : 1"});
    services->files.insert(kBackupPath, listFileOf({"Old : me : 0"}));
    window = startWith(*services);
    addTo(*window, "Mail", "2");
    window->restoreList();
    QCOMPARE(window->entryList->items(), QStringList({"Old : me : 0"}));
    addTo(*window, "Shop", "3");
    crash(window);
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), QStringList({"Old : me : 0", "Shop : me : 3"}));
}

void TestMainWindowChangeRecord::theRecordGoesOnceStored_data()
{
    QTest::addColumn<bool>("listFails");
    QTest::addColumn<SaveFailureChoice>("choice");
    QTest::addColumn<bool>("recordStays");
    QTest::newRow("saved") << false << SaveFailureChoice::TryAgain << false;
    QTest::newRow("save failed, closed without saving") << true << SaveFailureChoice::CloseWithoutSaving << false;
    QTest::newRow("save failed, back to the window") << true << SaveFailureChoice::KeepOpen << true;
}

void TestMainWindowChangeRecord::theRecordGoesOnceStored()
{
    QFETCH(bool, listFails);
    QFETCH(SaveFailureChoice, choice);
    QFETCH(bool, recordStays);
    auto services = servicesWith({"Bank : me : 1"});
    auto window = startWith(*services);
    addTo(*window, "Mail", "2");
    if (listFails)
        services->failingWrites.insert(kListPath, QStringLiteral("No space left on device"));
    services->onSaveFailure = [choice](const QString &) { return choice; };
    window->close();
    QCOMPARE(services->files.contains(kRecordPath), recordStays);
}

void TestMainWindowChangeRecord::aDamagedRecord_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("keptAs"); // empty: not kept aside
    QTest::addColumn<QString>("said");
    const QByteArray listFile = listFileOf({"Bank : me : 1"});
    const QByteArray whole = recordBytes({listFileChange(listFile), entryChange(ChangeKind::Added, "Mail : me : 2"),
                                          entryChange(ChangeKind::Added, "Shop : me : 3")});
    QTest::newRow("cut short in its last change")
        << whole.chopped(3) << QStringList{"Bank : me : 1", "Mail : me : 2"} << kRecordPath + ".unreadable"
        << "The end of the record could not be read";
    QTest::newRow("garbage appended") << whole + QByteArray(7, '\xff')
                                      << QStringList{"Bank : me : 1", "Mail : me : 2", "Shop : me : 3"}
                                      << kRecordPath + ".unreadable"
                                      << "The end of the record could not be read";
    QTest::newRow("no record at all") << QByteArray("not a record of Ostrane") << QStringList{"Bank : me : 1"}
                                      << kRecordPath + ".unreadable"
                                      << "could not be read, so nothing of it";
    QTest::newRow("empty") << QByteArray() << QStringList{"Bank : me : 1"} << kRecordPath + ".unreadable"
                           << "could not be read, so nothing of it";
    QTest::newRow("made to another list file")
        << recordBytes({listFileChange(listFileOf({"Else : me : 9"})), entryChange(ChangeKind::Added, "Mail : me : 2")})
        << QStringList{"Bank : me : 1"} << kRecordPath + ".not-applied"
        << "none of them was applied";
}

// Every change written whole before the damage comes back, the user hears that the rest could
// not be read, and the record as found is kept under a name that says so. The run then goes on
// recording on a record that is whole again.
void TestMainWindowChangeRecord::aDamagedRecord()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, entries);
    QFETCH(QString, keptAs);
    QFETCH(QString, said);
    auto services = servicesWith({"Bank : me : 1"});
    services->files.insert(kRecordPath, record);
    auto window = startWith(*services);
    QCOMPARE(window->entryList->items(), entries);
    QCOMPARE(services->messages.size(), 1);
    QCOMPARE(services->messages.first().style, Message::Style::Exclamation);
    QVERIFY2(services->messages.first().text.contains(said), qPrintable(services->messages.first().text));
    QVERIFY2(services->messages.first().text.contains(keptAs), qPrintable(services->messages.first().text));
    QCOMPARE(services->files.value(keptAs), record);

    addTo(*window, "Zoo", "4");
    crash(window);
    window = startWith(*services);
    QCOMPARE(window->entryList->items(), entries + QStringList{"Zoo : me : 4"});
}

void TestMainWindowChangeRecord::aRecordThatCannotBeWrittenIsToldOnce()
{
    auto services = servicesWith({"Bank : me : 1"});
    services->failingWrites.insert(kRecordPath, QStringLiteral("No space left on device"));
    auto window = startWith(*services);
    addTo(*window, "Mail", "2");
    addTo(*window, "Shop", "3");
    QCOMPARE(services->messages.size(), 1);
    QVERIFY(services->messages.first().text.contains("No space left on device"));
    QVERIFY(services->messages.first().text.contains(kRecordPath));
    QCOMPARE(window->entryList->count(), 3);

    // Once it can be written again, it is written whole, the changes before included.
    services->failingWrites.clear();
    addTo(*window, "Zoo", "4");
    crash(window);
    window = startWith(*services);
    QCOMPARE(window->entryList->count(), 4);
}

void TestMainWindowChangeRecord::aRefusedStartNeverReadsTheRecord()
{
    auto services = servicesWith({"Bank : me : 1"});
    services->files.insert(kRecordPath, QByteArray("anything"));
    services->folderLock = {FolderLock::State::HeldByAnother, QStringLiteral("process 42")};
    MainWindow window(*services);
    QVERIFY(window.startRefused());
    QVERIFY(!services->readLog.contains(kRecordPath));
    QCOMPARE(services->files.value(kRecordPath), QByteArray("anything"));
}

QTEST_MAIN(TestMainWindowChangeRecord)
#include "test_main_window_change_record.moc"
