/*
 * Tests reading and replaying a change record. Each record is a header for kStarted followed by
 * encoded changes. reads damages, cuts or extends such bytes and checks the status and how many
 * leading changes come back. replays hands replayOnto a record built directly, with a list file's
 * bytes. It checks which entry changes and master password follow the mark matching that file.
 */
#include "core/change_record.h"

#include <QTest>

using namespace ostrane;

Q_DECLARE_METATYPE(ChangeRecord::Status)

namespace {

const std::int64_t kStarted = 1796999000; // a December 2026 afternoon
// The explicit lengths keep the zero bytes inside the texts, which a plain literal would cut off.
const std::vector<Change> kChanges = {
    {ChangeKind::Added, kStarted + 5, std::string("Lcjh!;!`ehmn!;!\0\x0a\x0d", 18)},
    {ChangeKind::Deleted, kStarted + 61, "Bank : me : 1"},
    {ChangeKind::MasterPassword, kStarted + 3600, std::string("n\0e\0w\0", 6)},
};

// Serves both as parser input and as the expected bytes for a given run of changes.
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
    void replays_data();
    void replays();
};

void TestChangeRecord::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ChangeRecord::Status>("status");
    // A count of leading entries, so 2 means kChanges[0] and kChanges[1].
    QTest::addColumn<int>("changes"); // how many of kChanges come back, from the first
    const QByteArray whole = recordOf(kChanges);
    // Its size is where the third change begins within whole.
    const QByteArray beforeLast = recordOf({kChanges[0], kChanges[1]});
    QTest::newRow("whole") << whole << ChangeRecord::Status::Whole << 3;
    QTest::newRow("only the header") << recordOf({}) << ChangeRecord::Status::Whole << 0;
    QTest::newRow("empty") << QByteArray() << ChangeRecord::Status::Unreadable << 0;
    // All three changes still come back, but the trailing bytes make the status CutShort.
    QTest::newRow("garbage appended") << whole + "\x41\x01\x00" << ChangeRecord::Status::CutShort << 3;
    QTest::newRow("a record of another kind")
        << QByteArray("[Controls]\nNjndox=x\n") << ChangeRecord::Status::Unreadable << 0;
    QByteArray badTime = whole;
    // Byte 9 lies within the 20-byte header, so one flipped bit there makes the whole record
    // unreadable.
    badTime[9] = char(badTime[9] ^ 1);
    QTest::newRow("start time damaged") << badTime << ChangeRecord::Status::Unreadable << 0;
    QByteArray badMiddle = whole;
    // Six bytes before the third change begins falls inside the second change, so only the first
    // survives.
    badMiddle[beforeLast.size() - 6] = char(badMiddle[beforeLast.size() - 6] ^ 0x20);
    QTest::newRow("second change damaged") << badMiddle << ChangeRecord::Status::CutShort << 1;
    // Each cut from one byte past the second change to one byte short of the end leaves two
    // changes; a cut exactly at the boundary would read as Whole and is not in the range.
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
        // The result must be exactly the record of the returned changes. That shows readBytes
        // stops at the end of the last whole change, never within damage or garbage.
        QCOMPARE(QByteArray::fromStdString(changeRecordHeader(kStarted)) +
                     bytes.mid(20, qsizetype(record.readBytes) - 20),
                 recordOf(std::vector<Change>(kChanges.begin(), kChanges.begin() + changes)));
    }
}

namespace {

// A change of `kind` with the text as its bytes; for ListFile, the mark of a list file holding
// exactly that text.
Change change(ChangeKind kind, const std::string &text)
{
    // Every change carries kStarted as its time.
    return {kind, kStarted, kind == ChangeKind::ListFile ? listFileMark(text) : text};
}

} // namespace

void TestChangeRecord::replays_data()
{
    using K = ChangeKind;
    QTest::addColumn<std::vector<Change>>("record");
    QTest::addColumn<QByteArray>("listFile");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QStringList>("applied"); // kind letter and bytes of each entry change
    QTest::addColumn<QString>("password");    // empty: none

    // The file matches the only mark, so every later entry change and the password replay.
    const std::vector<Change> unsaved = {change(K::ListFile, "F0"), change(K::Added, "x"), change(K::Deleted, "y"),
                                         change(K::MasterPassword, "p")};
    QTest::newRow("nothing saved since the record began")
        << unsaved << QByteArray("F0") << true << QStringList{"Ax", "Dy"} << "p";
    QTest::newRow("list file replaced by something else")
        << unsaved << QByteArray("F9") << false << QStringList{} << QString();
    // An empty file matches the mark of an empty text.
    QTest::newRow("an empty list file, as a list file no run wrote yet")
        << std::vector<Change>{change(K::ListFile, ""), change(K::Added, "x")} << QByteArray() << true
        << QStringList{"Ax"} << QString();

    const std::vector<Change> saved = {change(K::ListFile, "F0"), change(K::Added, "x"), change(K::ListFile, "F1"),
                                       change(K::Added, "y")};
    QTest::newRow("saved midway: only what came after")
        << saved << QByteArray("F1") << true << QStringList{"Ay"} << QString();
    // F1 was never reached, so both additions replay; a mark for another file does not cut them
    // off.
    QTest::newRow("a save that did not happen leaves every change")
        << saved << QByteArray("F0") << true << QStringList{"Ax", "Ay"} << QString();

    const std::vector<Change> back = {
        change(K::ListFile, "F0"), change(K::Added, "x"),          change(K::ListFile, "F1"), change(K::Deleted, "x"),
        change(K::ListFile, "F0"), change(K::MasterPassword, "p"), change(K::Added, "z")};
    // F0 is marked twice, and only changes after its last mark count.
    QTest::newRow("the list came back to an earlier file: the last mark counts")
        << back << QByteArray("F0") << true << QStringList{"Az"} << "p";
    // Here F1's mark is the match; the later F0 mark does not stop Dx, Az or the password from
    // replaying.
    QTest::newRow("the last save failed: what came after the one before")
        << back << QByteArray("F1") << true << QStringList{"Dx", "Az"} << "p";
    QTest::newRow("a mark alone") << std::vector<Change>{change(K::ListFile, "F0")} << QByteArray("F0") << true
                                  << QStringList{} << QString();
    // An empty file is not known when no mark exists.
    QTest::newRow("no mark at all") << std::vector<Change>{change(K::Added, "x")} << QByteArray("") << false
                                    << QStringList{} << QString();
}

// Exactly the entry changes made after the list file found was written come back; nothing at all
// when the record does not know that list file.
void TestChangeRecord::replays()
{
    QFETCH(std::vector<Change>, record);
    QFETCH(QByteArray, listFile);
    QFETCH(bool, known);
    QFETCH(QStringList, applied);
    QFETCH(QString, password);
    // Status and changes are set by hand so replaying is tested without parsing.
    ChangeRecord parsed;
    parsed.status = ChangeRecord::Status::Whole;
    parsed.changes = record;
    const Replay replay = replayOnto(parsed, std::string_view(listFile.constData(), std::size_t(listFile.size())));
    QCOMPARE(replay.listFileKnown, known);
    QStringList got;
    for (const Change &c : replay.entryChanges)
        got.append(QChar(char(c.kind)) + QString::fromStdString(c.bytes));
    QCOMPARE(got, applied);
    QCOMPARE(replay.masterPassword.has_value(), !password.isEmpty());
    if (replay.masterPassword)
        QCOMPARE(QString::fromStdString(*replay.masterPassword), password);
}

QTEST_MAIN(TestChangeRecord)
#include "test_change_record.moc"
