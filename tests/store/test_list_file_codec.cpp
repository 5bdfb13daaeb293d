/*
 * Tests the list file codec. decodeListFile turns bytes into entries, the numbers of lines it
 * could not read, and a flag for too many lines; encodeListFile turns entries into bytes, or
 * nothing when one cannot be stored; forEachListFileLine walks the lines under a bound. Expected
 * bytes come from storedLine, independent of the codec. parse also writes each row's entries back
 * and decodes them again, so every row checks the round trip, and rows marked writtenByOstrane
 * must come back byte for byte.
 */
#include "store/list_file_codec.h"

#include "support/stored_line.h"

#include <QTest>

using namespace ostrane;

namespace {

const QString kMail = QStringLiteral("Mail : admin : secret");
const QString kBank = QStringLiteral("bank : me : 1234");

} // namespace

class TestListFileCodec : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void serialise_data();
    void serialise();
    void lineCount_data();
    void lineCount();
    void tooManyLines();
};

void TestListFileCodec::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("unreadLines");
    // True when the file is exactly what encodeListFile gives for its entries.
    QTest::addColumn<bool>("writtenByOstrane");

    // 'A' is 65 and XOR its position 65 gives 0, so this line stores a zero byte that must be kept
    // inside the line.
    const QString aAt65 = QString(64, 'x') + 'A';
    // A space (32) at position 42 is stored as 32 XOR 42 = 10, a lone LF, which must not end the
    // line.
    const QString spaceAt42 = QString(41, 'x') + QStringLiteral(" tail");
    QString longest(255, 'a');
    longest[107] = 'b'; // "a" at position 108 would be stored as the line end

    // Zero bytes decode to an empty list, but an empty list is written as a lone CR LF, so the
    // bytes differ.
    QTest::newRow("zero bytes") << QByteArray() << QStringList{} << QList<int>{} << false;
    QTest::newRow("empty list") << QByteArray("\r\n") << QStringList{} << QList<int>{} << true;
    QTest::newRow("two entries") << storedLine(kMail) + "\r\n" + storedLine(kBank) + "\r\n\r\n"
                                 << QStringList{kMail, kBank} << QList<int>{} << true;
    QTest::newRow("missing trailing empty line") << storedLine(kMail) + "\r\n"
                                                 << QStringList{kMail} << QList<int>{} << false;
    QTest::newRow("last line without line end") << storedLine(kMail) << QStringList{kMail} << QList<int>{} << false;
    // A third CR LF makes an empty entry before the closing empty line, and that empty text is
    // kept.
    QTest::newRow("two trailing empty lines") << storedLine(kMail) + "\r\n\r\n\r\n"
                                              << QStringList{kMail, QString()} << QList<int>{} << true;
    QTest::newRow("only two empty lines") << QByteArray("\r\n\r\n") << QStringList{QString()} << QList<int>{} << true;
    QTest::newRow("byte 0 inside a line") << storedLine(aAt65) + "\r\n\r\n"
                                          << QStringList{aAt65} << QList<int>{} << true;
    QTest::newRow("lone LF inside a line") << storedLine(spaceAt42) + "\r\n\r\n"
                                           << QStringList{spaceAt42} << QList<int>{} << true;
    // A lone CR ends a line when reading, but writing uses CR LF, so the bytes do not match.
    QTest::newRow("lone CR ends a line") << storedLine(kMail) + "\r" + storedLine(kBank) + "\r\n\r\n"
                                         << QStringList{kMail, kBank} << QList<int>{} << false;
    QTest::newRow("255 characters") << storedLine(longest) + "\r\n\r\n" << QStringList{longest} << QList<int>{} << true;
    QStringList forty;
    for (int i = 10; i < 50; ++i)
        forty.append(QStringLiteral("entry %1").arg(i));
    QByteArray fortyLines;
    for (const QString &entry : forty)
        fortyLines += storedLine(entry) + "\r\n";
    QTest::newRow("forty entries") << fortyLines + "\r\n" << forty << QList<int>{} << true;
    // Lines are numbered from 1: kMail 1, the 256 q's 2, kBank 3, the 300 q's 4, so the unread
    // lines are 2 and 4 and the others are still read.
    QTest::newRow("256-byte line is reported, the rest read")
        << storedLine(kMail) + "\r\n" + QByteArray(256, 'q') + "\r\n" + storedLine(kBank) + "\r\n" +
               QByteArray(300, 'q') + "\r\n\r\n"
        << QStringList{kMail, kBank} << QList<int>{2, 4} << false;
}

void TestListFileCodec::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, unreadLines);
    QFETCH(bool, writtenByOstrane);

    const DecodedList contents = decodeListFile(file);
    QCOMPARE(contents.entries.texts(), entries);
    QList<int> unread;
    for (const auto &line : contents.unread)
        unread.append(int(line.lineNumber));
    QCOMPARE(unread, unreadLines);

    // No row comes near kMaxListFileLines.
    QVERIFY(!contents.tooManyLines);

    const auto written = encodeListFile(entries);
    QVERIFY(written);
    if (writtenByOstrane)
        QCOMPARE(*written, file);
    // Even rows written by other means must decode to the same entries once written back.
    QCOMPARE(decodeListFile(*written).entries.texts(), entries);
}

void TestListFileCodec::serialise_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("storable");

    QTest::newRow("empty list") << QStringList{} << QByteArray("\r\n") << true;
    QTest::newRow("order is kept") << QStringList{kMail, kBank}
                                   << storedLine(kMail) + "\r\n" + storedLine(kBank) + "\r\n\r\n"
                                   << true;
    QTest::newRow("empty entry") << QStringList{QString()} << QByteArray("\r\n\r\n") << true;
    // One 256-character entry makes the whole list unstorable, not just that line.
    QTest::newRow("256 characters") << QStringList{kMail, QString(256, 'a')} << QByteArray() << false;
    // A space at position 45 is stored as 32 XOR 45 = 13, a CR, which would end the line when read
    // back.
    QTest::newRow("space at position 45") << QStringList{QString(44, 'x') + ' '} << QByteArray() << false;
    QTest::newRow("character outside the code page") << QStringList{QStringLiteral("\u4E2D")} << QByteArray() << false;
}

void TestListFileCodec::serialise()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, file);
    QFETCH(bool, storable);
    const auto written = encodeListFile(entries);
    QCOMPARE(bool(written), storable);
    if (storable)
        QCOMPARE(*written, file);
}

void TestListFileCodec::lineCount_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("lines");
    QTest::newRow("zero bytes") << QByteArray() << 0;
    // CR LF counts as a single line end.
    QTest::newRow("only the closing empty line") << QByteArray("\r\n") << 1;
    QTest::newRow("one line without a line end") << QByteArray("a") << 1;
    QTest::newRow("CR LF, then a last line without one") << QByteArray("a\r\nb") << 2;
    QTest::newRow("lone CR and CR LF") << QByteArray("a\rb\r\n") << 2;
    // A lone LF ends no line, so both LFs stay inside one line.
    QTest::newRow("a lone LF ends no line") << QByteArray("a\nb\n") << 1;
    // Each CR ends an empty line and nothing follows the last, so the count is three, not four.
    QTest::newRow("line ends only") << QByteArray("\r\r\r") << 3;
}

// The walk counts every line, the closing empty line too, and with a bound on lines it stops
// before the first line past it: that bound is what keeps a file of line ends from costing far
// more memory than its size.
void TestListFileCodec::lineCount()
{
    QFETCH(QByteArray, file);
    QFETCH(int, lines);
    const std::string_view bytes(file.constData(), std::size_t(file.size()));
    // Counts the lines handed to either callback, read or unread, and returns the line count that
    // forEachListFileLine reports.
    const auto walk = [&](std::size_t maxLines, qsizetype &handed) {
        handed = 0;
        return forEachListFileLine(
            bytes, [&](std::string_view) { ++handed; }, [&](UnreadLine) { ++handed; }, maxLines);
    };
    qsizetype handed = 0;
    // A bound far above every row's count lets the walk see every line.
    QCOMPARE(walk(1000, handed), std::size_t(lines));
    // The reader drops only a final empty line, which the count includes.
    QVERIFY(handed == lines || handed == lines - 1);
    for (int maxLines = 0; maxLines < lines; ++maxLines) {
        // Below the count, the walk stops on the first line past the bound and returns bound + 1
        // without handing that line on; e.g. "\r\r\r" with bound 1 returns 2.
        QCOMPARE(walk(std::size_t(maxLines), handed), std::size_t(maxLines + 1));
        QVERIFY(handed <= maxLines);
    }
    // A bound equal to the count is not exceeded, so the full count comes back.
    QCOMPARE(walk(std::size_t(lines), handed), std::size_t(lines));
}

// A file of more lines than a list file may have is not read: nothing of it is kept. One of
// exactly that many is read.
void TestListFileCodec::tooManyLines()
{
    // kMaxListFileLines CRs end that many empty lines, and the mail entry makes one line more than
    // the bound.
    const DecodedList tooMany = decodeListFile(QByteArray(kMaxListFileLines, '\r') + storedLine(kMail));
    QVERIFY(tooMany.tooManyLines);
    QVERIFY(tooMany.entries.isEmpty());
    // One CR fewer gives exactly the bound: kMaxListFileLines - 1 empty entries, then kMail, which
    // is last and not empty, so it is kept.
    const DecodedList most = decodeListFile(QByteArray(kMaxListFileLines - 1, '\r') + storedLine(kMail));
    QVERIFY(!most.tooManyLines);
    QCOMPARE(most.entries.size(), kMaxListFileLines);
    QCOMPARE(most.entries.at(kMaxListFileLines - 1), kMail);
}

// Runs the slots without a Qt application object; these tests build no widgets.
QTEST_APPLESS_MAIN(TestListFileCodec)
#include "test_list_file_codec.moc"
