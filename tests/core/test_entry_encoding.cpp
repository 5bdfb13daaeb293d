/*
 * Checks which entries can be written as one list-file line and why the others cannot.
 * whyUnstorable and encodeEntryLine must agree, and a stored entry must hold no CR byte and decode
 * back to itself. A refused entry reports its first fault with its kind, position and character.
 */
#include "core/entry_encoding.h"


#include <QTest>

using namespace ostrane;

Q_DECLARE_METATYPE(Unstorable::Kind)

namespace {

QString repeated(QChar c, int n)
{
    return QString(n, c);
}

// 255 characters, none of whose ciphers is the line end ("a" at position 108 would be).
QString longestStorable()
{
    QString text(255, 'a');
    text[107] = 'b';
    return text;
}

} // namespace

class TestEntryEncoding : public QObject {
    Q_OBJECT
private slots:
    void storability_data();
    void storability();
    void decodesLinesUpTo255Bytes();
};

void TestEntryEncoding::storability_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("storable");
    QTest::addColumn<Unstorable::Kind>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<uint>("character");

    // Storable rows still need a value in the kind column, and this one is never compared.
    const auto ok = Unstorable::Kind::TooLong; // unused for storable rows
    QTest::newRow("empty") << QString() << true << ok << 0 << 0u;
    QTest::newRow("plain entry") << "Mail : admin : secret" << true << ok << 0 << 0u;
    QTest::newRow("euro sign is in the code page") << QStringLiteral("Bank : me : 5\u20AC") << true << ok << 0 << 0u;
    QTest::newRow("255 characters") << longestStorable() << true << ok << 0 << 0u;
    // Ciphered bytes are code XOR position: A (0x41) at 65 gives 0, and space (0x20) at 42 gives
    // 0x0A, LF. Both are accepted, so only CR counts as a line end.
    QTest::newRow("A at position 65 is stored as byte 0") << repeated('x', 64) + 'A' << true << ok << 0 << 0u;
    QTest::newRow("space at position 42 is stored as LF") << repeated('x', 41) + ' ' << true << ok << 0 << 0u;
    // Length is checked before anything else, so 300 characters with a foreign one at the end
    // report TooLong with position and character 0.
    QTest::newRow("256 characters") << repeated('a', 256) << false << Unstorable::Kind::TooLong << 0 << 0u;
    QTest::newRow("too long wins over a foreign character")
        << repeated('a', 300) + QChar(0x10D) << false << Unstorable::Kind::TooLong << 0 << 0u;
    QTest::newRow("c with caron") << QStringLiteral("ab\u010Dd") << false << Unstorable::Kind::OutsideCodePage << 3
                                  << 0x10Du;
    // The surrogate pair is reported as one code point, U+1F600, at position 2.
    QTest::newRow("emoji counts as its whole character")
        << QStringLiteral("a\U0001F600") << false << Unstorable::Kind::OutsideCodePage << 2 << 0x1F600u;
    // Space (0x20) at 45 (0x2D) ciphers to 0x0D, CR, and so do a (0x61) at 108 (0x6C) and form
    // feed (0x0C) at 1.
    QTest::newRow("space at position 45")
        << repeated('x', 44) + ' ' << false << Unstorable::Kind::LineEnd << 45 << uint(' ');
    QTest::newRow("a at position 108") << repeated('a', 255) << false << Unstorable::Kind::LineEnd << 108 << uint('a');
    QTest::newRow("form feed at position 1")
        << QStringLiteral("\fabc") << false << Unstorable::Kind::LineEnd << 1 << 12u;
    QTest::newRow("first fault wins") << repeated('x', 44) + QStringLiteral(" \u010D") << false
                                      << Unstorable::Kind::LineEnd << 45 << uint(' ');
}

void TestEntryEncoding::storability()
{
    QFETCH(QString, entry);
    QFETCH(bool, storable);
    QFETCH(Unstorable::Kind, kind);
    QFETCH(int, position);
    QFETCH(uint, character);

    const auto why = whyUnstorable(entry.toStdU16String());
    const auto bytes = encodeEntryLine(entry.toStdU16String());
    QCOMPARE(bool(bytes), storable);
    QCOMPARE(!why, storable);
    if (storable) {
        QVERIFY(bytes->find('\r') == std::string::npos);
        QCOMPARE(decodeFileLine(*bytes), std::optional<std::u16string>(entry.toStdU16String()));
        return;
    }
    QCOMPARE(why->kind, kind);
    // For every refused row, the reported length is entry.size(), counted in UTF-16 units.
    QCOMPARE(why->length, std::size_t(entry.size()));
    QCOMPARE(int(why->position), position);
    QCOMPARE(uint(why->character), character);
}

void TestEntryEncoding::decodesLinesUpTo255Bytes()
{
    QVERIFY(decodeFileLine(std::string(255, '\x01')));
    QCOMPARE(decodeFileLine(std::string(256, '\x01')), std::nullopt);
}

QTEST_APPLESS_MAIN(TestEntryEncoding)
#include "test_entry_encoding.moc"
