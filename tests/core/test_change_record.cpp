#include "core/change_record.h"

#include <QTest>

using namespace ostrane;

Q_DECLARE_METATYPE(ChangeRecord::Status)

namespace {

const std::int64_t kStarted = 1796999000; // a December 2026 afternoon
const std::vector<Change> kChanges = {
    {ChangeKind::Added, std::string("Lcjh!;!`ehmn!;!\0\x0a\x0d", 18)},
    {ChangeKind::Deleted, "Bank : me : 1"},
    {ChangeKind::MasterPassword, "n\xc3\xa9w \"one\""},
};

QByteArray recordOf(const std::vector<Change> &changes)
{
    std::string bytes = changeRecordHeader(kStarted);
    for (const Change &change : changes)
        bytes += encodedChange(change);
    return QByteArray::fromStdString(bytes);
}

} // namespace

class TestChangeRecord : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
};

void TestChangeRecord::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ChangeRecord::Status>("status");
    QTest::addColumn<int>("changes"); // how many of kChanges come back, from the first
    const QByteArray whole = recordOf(kChanges);
    const QByteArray beforeLast = recordOf({kChanges[0], kChanges[1]});
    QTest::newRow("whole") << whole << ChangeRecord::Status::Whole << 3;
    QTest::newRow("only the header") << recordOf({}) << ChangeRecord::Status::Whole << 0;
    QTest::newRow("empty") << QByteArray() << ChangeRecord::Status::Unreadable << 0;
    QTest::newRow("garbage appended") << whole + "\x41\x01\x00" << ChangeRecord::Status::CutShort << 3;
    QTest::newRow("a record of another kind")
        << QByteArray("[Controls]\nNjndox=x\n") << ChangeRecord::Status::Unreadable << 0;
    QByteArray badTime = whole;
    badTime[9] = char(badTime[9] ^ 1);
    QTest::newRow("start time damaged") << badTime << ChangeRecord::Status::Unreadable << 0;
    QByteArray badMiddle = whole;
    badMiddle[beforeLast.size() - 6] = char(badMiddle[beforeLast.size() - 6] ^ 0x20);
    QTest::newRow("second change damaged") << badMiddle << ChangeRecord::Status::CutShort << 1;
    for (qsizetype cut = beforeLast.size() + 1; cut < whole.size(); ++cut)
        QTest::addRow("cut %lld bytes into the last change", qlonglong(cut - beforeLast.size()))
            << whole.left(cut) << ChangeRecord::Status::CutShort << 2;
}

// Every change written whole before any damage comes back, in order, and nothing after it.
void TestChangeRecord::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ChangeRecord::Status, status);
    QFETCH(int, changes);
    const ChangeRecord record = parseChangeRecord(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QCOMPARE(record.status, status);
    QCOMPARE(record.changes.size(), std::size_t(changes));
    for (int i = 0; i < changes; ++i)
        QVERIFY(record.changes[std::size_t(i)] == kChanges[std::size_t(i)]);
    if (status != ChangeRecord::Status::Unreadable) {
        QCOMPARE(record.startedAt, kStarted);
        QCOMPARE(QByteArray::fromStdString(changeRecordHeader(kStarted)) +
                     bytes.mid(20, qsizetype(record.readBytes) - 20),
                 recordOf(std::vector<Change>(kChanges.begin(), kChanges.begin() + changes)));
    }
}

QTEST_MAIN(TestChangeRecord)
#include "test_change_record.moc"
