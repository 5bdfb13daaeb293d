// Every operation that writes (close, backup, restore) is made to fail at each of its steps in
// turn, on real files: the file being written keeps its exact bytes, every other file is either
// as it was or completely written, nothing half-written is left behind, and the user is told.

#include "runtime/file_replacement.h"
#include "support/file_backed_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ostrane;

namespace {

using Step = QtServices::WriteStep;

// One call of the fault hook, kept so a later run can name the step it fails: the path, the step
// and that step's index.
struct StepSeen {
    QString path;
    Step step;
    int index;
};

QString describe(const StepSeen &seen)
{
    // Indexed by the step's integer value, so the names must follow the order WriteStep declares.
    static const char *const names[] = {"read source", "open", "write", "commit"};
    return QStringLiteral("%1 %2 #%3").arg(QFileInfo(seen.path).fileName(), names[int(seen.step)]).arg(seen.index);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so a deleted file fails every comparison
    // against real contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList manyEntries(const QString &prefix, int count)
{
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries.append(QStringLiteral("%1 %2 : user : pw%3").arg(prefix).arg(i, 5, 10, QLatin1Char('0')).arg(i));
    return entries;
}

enum class Operation { Close, Backup, Restore };

} // namespace

// Registered so that QFETCH can carry Operation through the data table.
Q_DECLARE_METATYPE(Operation)

class TestMainWindowWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void everyStepCanFail_data();
    void everyStepCanFail();
};

void TestMainWindowWriteFaults::everyStepCanFail_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("close") << Operation::Close;
    QTest::newRow("backup") << Operation::Backup;
    QTest::newRow("restore") << Operation::Restore;
}

void TestMainWindowWriteFaults::everyStepCanFail()
{
    QFETCH(Operation, operation);
    // Large enough that the list file is written in several pieces.
    const QStringList stored = manyEntries("a", 8000);
    const QByteArray oldList = listFileOf(stored);
    // The backup holds 7000 different entries, so a restored list can be told from the stored 8000
    // by its count.
    const QByteArray oldBackup = listFileOf(manyEntries("old", 7000));
    // Over two pieces, so that writing the list reaches a Write step with index 2.
    QVERIFY(oldList.size() > 2 * qsizetype(kReplacePiece));
    QStringList withNew = stored;
    withNew.append("zzz : new : entry");
    const QByteArray newList = listFileOf(withNew);

    // Rewrites both files with their old bytes, then opens a window and adds a new entry. The hook
    // is set only after that, so only the operation's own steps reach it.
    auto run = [&](const QString &folder, const QtServices::FaultHook &hook, FileBackedServices &services) {
        QFile::remove(folder + "/Ostrane.dat");
        QFile::remove(folder + "/Ostrane.bak");
        QFile list(folder + "/Ostrane.dat");
        QFile backup(folder + "/Ostrane.bak");
        if (!list.open(QIODevice::WriteOnly) || list.write(oldList) != oldList.size() ||
            !backup.open(QIODevice::WriteOnly) || backup.write(oldBackup) != oldBackup.size())
            qFatal("cannot set up the folder");
        list.close();
        backup.close();
        MainWindow window(services);
        window.loginScreen->setVisible(false);
        window.entryList->insertSorted("zzz : new : entry");
        services.files.setFaultHook(hook);
        switch (operation) {
        case Operation::Close:
            window.close();
            break;
        case Operation::Backup:
            window.backUpList();
            break;
        case Operation::Restore:
            window.restoreList();
            // A restore that succeeds shows the backup's 7000 entries. One that fails keeps the
            // 8000 stored entries plus the new one.
            QCOMPARE(window.entryList->count(),
                     services.messages.isEmpty() || services.messages.last().title == "Success!" ? 7000 : 8001);
            break;
        }
        // Cleared before the window is destroyed at the end of the lambda, so nothing that happens
        // then reaches the hook.
        services.files.setFaultHook({});
    };

    // First a clean run, to learn the steps.
    QList<StepSeen> steps;
    {
        QTemporaryDir dir;
        FileBackedServices services(dir.path());
        run(
            dir.path(),
            [&](const QString &path, Step step, int index) {
                // Records each step and lets it pass by returning an empty reason.
                steps.append({path, step, index});
                return QString();
            },
            services);
        QVERIFY(services.messages.isEmpty() || services.messages.last().title == QLatin1String("Success!"));
    }
    // Open, at least three pieces written, commit; a copy reads its source first.
    QVERIFY(std::any_of(steps.cbegin(), steps.cend(),
                        [](const StepSeen &s) { return s.step == Step::Write && s.index == 2; }));
    // A restore first reads its source; close and backup begin by opening their target.
    QCOMPARE(steps.first().step, operation == Operation::Restore ? Step::ReadSource : Step::Open);

    // Each run fails exactly one step, chosen by its position in the clean run. For example,
    // failing = 0 in the backup row fails its first Open, and the runs end at the last commit.
    for (int failing = 0; failing < steps.size(); ++failing) {
        const QString reason = QStringLiteral("injected fault at %1").arg(describe(steps[failing]));
        QTemporaryDir dir;
        FileBackedServices services(dir.path());
        int seen = 0;
        QString failedPath;
        run(
            dir.path(),
            [&](const QString &path, Step, int) {
                // seen counts every hook call, so only the call at position failing gets the
                // reason.
                if (seen++ != failing)
                    return QString();
                failedPath = path;
                return reason;
            },
            services);

        QVERIFY2(!services.messages.isEmpty(), qPrintable(reason));
        const Message told = services.messages.last();
        QCOMPARE(told.title, QStringLiteral("Error!"));
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));

        const QString listPath = dir.filePath("Ostrane.dat");
        const QString backupPath = dir.filePath("Ostrane.bak");
        const QByteArray list = contentsOf(listPath);
        const QByteArray backup = contentsOf(backupPath);
        const QByteArray expectedNewList = operation == Operation::Restore ? oldBackup : newList;
        // The list is either untouched or completely new; for a restore, the new contents are the
        // old backup.
        QVERIFY2(list == oldList || list == expectedNewList, qPrintable(reason));
        // Only a backup may change the backup file, and then only to exactly the new list.
        QVERIFY2(backup == oldBackup || (operation == Operation::Backup && backup == newList), qPrintable(reason));
        // Whichever file had its step fail keeps its exact old bytes.
        QVERIFY2(contentsOf(failedPath) == (failedPath == listPath ? oldList : oldBackup), qPrintable(reason));
        // Hidden files are included, so a leftover partial or temporary file of any name fails
        // this.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"Ostrane.bak", "Ostrane.dat"}));
    }
}

QTEST_MAIN(TestMainWindowWriteFaults)
#include "test_main_window_write_faults.moc"
