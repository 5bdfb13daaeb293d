/*
 * Checks the single-byte code page both ways. Each of the 256 bytes must give its own UTF-16
 * character and come back from it, chosen bytes must give the listed characters, and characters
 * outside the page must give no byte. The _data tables feed the QFETCH-driven slots, one row per
 * case.
 */
#include "core/code_page.h"

#include <QTest>

using namespace ostrane;

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void characters_data();
    void characters();
    void charactersWithoutByte_data();
    void charactersWithoutByte();
};

void TestCodePage::everyByteRoundTrips()
{
    // Collecting every character proves toUnicode is one-to-one over all 256 bytes, and
    // fromUnicode must return the same byte. A repeat fails with the byte number as its message.
    QSet<char16_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = codepage::toUnicode(std::uint8_t(byte));
        QVERIFY2(!seen.contains(character), qPrintable(QString::number(byte)));
        seen.insert(character);
        QCOMPARE(codepage::fromUnicode(character), std::optional<std::uint8_t>(byte));
    }
}

void TestCodePage::characters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    QTest::newRow("NUL") << 0x00 << 0x0000;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("euro sign") << 0x80 << 0x20AC;
    // Bytes the rows call unassigned map to the C1 control of the same value, e.g. 0x81 to U+0081,
    // which keeps all 256 characters distinct.
    QTest::newRow("unassigned 0x81") << 0x81 << 0x0081;
    QTest::newRow("unassigned 0x8D") << 0x8D << 0x008D;
    QTest::newRow("unassigned 0x8F") << 0x8F << 0x008F;
    QTest::newRow("unassigned 0x90") << 0x90 << 0x0090;
    QTest::newRow("unassigned 0x9D") << 0x9D << 0x009D;
    QTest::newRow("right single quote") << 0x92 << 0x2019;
    QTest::newRow("Y with diaeresis") << 0x9F << 0x0178;
    QTest::newRow("no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("e acute") << 0xE9 << 0x00E9;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
}

void TestCodePage::characters()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    QCOMPARE(int(codepage::toUnicode(std::uint8_t(byte))), character);
}

void TestCodePage::charactersWithoutByte_data()
{
    QTest::addColumn<int>("character");
    // U+0080 and U+009F get no byte even though U+0081 does, because bytes 0x80 and 0x9F already
    // stand for U+20AC and U+0178 in the table above.
    QTest::newRow("C1 control 0x80") << 0x0080;
    QTest::newRow("C1 control 0x9F") << 0x009F;
    QTest::newRow("c with caron") << 0x010D;
    QTest::newRow("Greek alpha") << 0x03B1;
    QTest::newRow("ideograph") << 0x4E2D;
    QTest::newRow("high surrogate") << 0xD83D;
    QTest::newRow("replacement character") << 0xFFFD;
}

void TestCodePage::charactersWithoutByte()
{
    QFETCH(int, character);
    QCOMPARE(codepage::fromUnicode(char16_t(character)), std::nullopt);
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "test_code_page.moc"
