/*
 * Tests EntryLines as it is filled from a decoded list file. Each test goes through
 * sortedFromFile, so every list starts as decoded entries merged in sorted order. The tests then
 * check the order of the texts, the bytes that listFileBytes writes back, edits at sorted rows,
 * and equality. The expected bytes come from listFileOf and storedLine, which work out the layout
 * independently of the codec, so a fault shared by the encoder and decoder would still show.
 */
#include "store/entry_lines.h"
#include "store/list_file_codec.h"
#include "support/stored_line.h"

#include <QTest>

#include <algorithm>

using ostrane::EntryLines;

class TestEntryLines : public QObject {
    Q_OBJECT
private slots:
    void storedLinesSortAsTheirTexts_data();
    void storedLinesSortAsTheirTexts();
    void listFileBytes_data();
    void listFileBytes();
    void editsReachTheListFile();
    void equalityFollowsTheLinesNotTheirHistory();
};

namespace {

// Only the decoded entries are kept; the unread lines and the too-many-lines flag are dropped, so
// over-long lines simply vanish from the result.
EntryLines sortedFromFile(const QByteArray &file)
{
    EntryLines lines;
    lines.mergeSorted(ostrane::decodeListFile(file).entries);
    return lines;
}

} // namespace

void TestEntryLines::storedLinesSortAsTheirTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Each row pairs two texts whose order turns on case, accents, bytes above 127, prefixes or
    // digits; the test tries each pair in both orders.
    QTest::newRow("case differs after a common prefix") << "Mail : x"
                                                        << "MAIL : y";
    QTest::newRow("one a prefix of the other") << "Bank : me"
                                               << "Bank";
    QTest::newRow("accented letters after a common prefix") << "Caf\u00e9 b"
                                                            << "Caf\u00c9 a";
    QTest::newRow("accented against plain") << "\u00e9"
                                            << "f";
    QTest::newRow("byte 0x80 (euro sign) against ASCII") << "\u20ac1"
                                                         << "a";
    QTest::newRow("equal but for case") << "abc"
                                        << "ABC";
    QTest::newRow("digits against letters") << "9"
                                            << "a";
    // With equal texts, the order can only show whether file order is kept, which stable_sort does
    // for the expected list.
    QTest::newRow("equal") << "x : y"
                           << "x : y";
}

// Lines read from a file are ordered without decoding them whole; the order must be the one
// entryLineSortsBefore gives their texts, equal lines kept in file order.
void TestEntryLines::storedLinesSortAsTheirTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Writing the pair in both orders catches a comparison that agrees with entryLineSortsBefore
    // in one order only.
    for (const QStringList &texts : {QStringList{a, b}, QStringList{b, a}}) {
        QStringList expected = texts;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString &l, const QString &r) { return ostrane::entryLineSortsBefore(l, r); });
        // value() assumes that every row's texts can be stored in a list file.
        QCOMPARE(sortedFromFile(ostrane::encodeListFile(texts).value()).texts(), expected);
    }
}

void TestEntryLines::listFileBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("as Ostrane writes it") << listFileOf({"a : 1", "b : 2"}) << QStringList{"a : 1", "b : 2"};
    QTest::newRow("out of order") << listFileOf({"b : 2", "a : 1"}) << QStringList{"a : 1", "b : 2"};
    // chopped(2) removes the closing CR LF, yet the bytes written back carry it again.
    QTest::newRow("no closing empty line") << listFileOf({"a : 1"}).chopped(2) << QStringList{"a : 1"};
    // A lone CR ends a line when the file is read, but the bytes written back use CR LF.
    QTest::newRow("lone CR line ends") << storedLine("a") + "\r" + storedLine("b") + "\r" << QStringList{"a", "b"};
    QTest::newRow("zero bytes") << QByteArray() << QStringList{};
    QTest::newRow("only the closing empty line") << QByteArray("\r\n") << QStringList{};
    // The codec reports a 256-byte line as unread, so only "a" survives to be written back.
    QTest::newRow("a line too long to read") << storedLine("a") + "\r\n" + QByteArray(256, 'q') + "\r\n\r\n"
                                             << QStringList{"a"};
}

// What a list read from a file writes: its entry lines, sorted, as Ostrane lays out a list file.
void TestEntryLines::listFileBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, written);
    // listFileBytes is empty when some line cannot be stored; every row here is storable.
    const auto bytes = sortedFromFile(file).listFileBytes();
    QVERIFY(bytes);
    QCOMPARE(*bytes, listFileOf(written));
}

void TestEntryLines::editsReachTheListFile()
{
    EntryLines lines = sortedFromFile(listFileOf({"a : 1", "c : 3", "e : 5"}));
    // Row 1 is "c : 3"; the list is now a, e.
    lines.removeAt(1);
    lines.insert(lines.sortedRowOf("d : 4"), "d : 4");
    // sortedRowOf("B : 2") gives row 1, between "a : 1" and "d : 4", so the order is not plain
    // byte order, in which 'B' (66) would come before 'a' (97).
    lines.insert(lines.sortedRowOf("B : 2"), "B : 2");
    QCOMPARE(lines.texts(), QStringList({"a : 1", "B : 2", "d : 4", "e : 5"}));
    QCOMPARE(lines.listFileBytes().value_or("none"), listFileOf({"a : 1", "B : 2", "d : 4", "e : 5"}));
    // insert at a fixed row does not sort, and this character has no byte in the list file's code
    // page.
    lines.insert(0, "\u4E2D");
    QCOMPARE(lines.at(0), QStringLiteral("\u4E2D"));
    // Once any line cannot be stored, no bytes are given at all, even though at(0) still holds the
    // text.
    QVERIFY(!lines.listFileBytes());
}

void TestEntryLines::equalityFollowsTheLinesNotTheirHistory()
{
    const EntryLines read = sortedFromFile(listFileOf({"a : 1", "b : 2"}));
    EntryLines edited = read;
    QVERIFY(edited == read);
    edited.insert(edited.sortedRowOf("c : 3"), "c : 3");
    QVERIFY(edited != read);
    // Row 2 is the "c : 3" just inserted, so removing it brings the lines back equal to read
    // despite the different history.
    edited.removeAt(2);
    QVERIFY(edited == read);
    edited.removeAt(0);
    // Same count as read, but a different text in row 0.
    edited.insert(0, "a : 1!");
    QVERIFY(edited != read);
    // A file stored out of order sorts to the same lines, so it compares equal.
    QVERIFY(sortedFromFile(listFileOf({"b : 2", "a : 1"})) == read);
}

QTEST_MAIN(TestEntryLines)
#include "test_entry_lines.moc"
