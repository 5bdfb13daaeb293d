#include "runtime/qt_services.h"
#include "store/list_file_store.h"
#include "support/stored_line.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace ostrane;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestListFileStore : public QObject {
    Q_OBJECT

private slots:
    void listWalkedOnTheLockThreadIsTheFileAsItIsRead_data();
    void listWalkedOnTheLockThreadIsTheFileAsItIsRead();
};

enum class AfterTheWalk { Nothing, AnotherListPutInItsPlace, WrittenAgain, Removed };

void TestListFileStore::listWalkedOnTheLockThreadIsTheFileAsItIsRead_data()
{
    QTest::addColumn<AfterTheWalk>("after");
    QTest::addColumn<QStringList>("entries");
    const QStringList walked{"Bank : me : 1", "Mail : you : 2"};
    QTest::newRow("nothing") << AfterTheWalk::Nothing << walked;
    QTest::newRow("another list put in its place")
        << AfterTheWalk::AnotherListPutInItsPlace << QStringList{"Shop : us : 3"};
    QTest::newRow("written again") << AfterTheWalk::WrittenAgain << QStringList{"Bank : me : 1", "Zoo : z : 9"};
    QTest::newRow("removed") << AfterTheWalk::Removed << QStringList();
}

// The list file is read and walked on the thread that takes the program folder's lock; what the
// store then reads is the list file as it stands, whatever happened to it after that walk.
void TestListFileStore::listWalkedOnTheLockThreadIsTheFileAsItIsRead()
{
    QFETCH(AfterTheWalk, after);
    QFETCH(QStringList, entries);
    QTemporaryDir folder;
    QtServices services(folder.path());
    ListFileStore store(services);
    writeFile(store.listPath(), listFileOf({"Bank : me : 1", "Mail : you : 2"}));
    services.beginLockingProgramFolder(store.readAfterLock());
    QCOMPARE(services.lockProgramFolder().state, FolderLock::State::Taken); // the walk is done
    switch (after) {
    case AfterTheWalk::Nothing:
        break;
    case AfterTheWalk::AnotherListPutInItsPlace: {
        const QString theirs = folder.filePath("theirs");
        writeFile(theirs, listFileOf(entries));
        QCOMPARE(std::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(store.listPath()).constData()),
                 0);
        break;
    }
    case AfterTheWalk::WrittenAgain:
        writeFile(store.listPath(), listFileOf(entries));
        break;
    case AfterTheWalk::Removed:
        QVERIFY(QFile::remove(store.listPath()));
        break;
    }
    const LoadedList loaded = store.read();
    QCOMPARE(int(loaded.outcome), int(LoadedList::Outcome::Whole));
    QCOMPARE(loaded.entries.texts(), entries);
    // The walk is taken once: a list put back later (a restore) is read and walked afresh.
    writeFile(store.listPath(), listFileOf({"Later : l : 0"}));
    QCOMPARE(store.read().entries.texts(), QStringList{"Later : l : 0"});
}

QTEST_GUILESS_MAIN(TestListFileStore)
#include "test_list_file_store.moc"
