/*
 * Checks the entry cipher, where each byte is XORed with its 1-based position. Applying it twice
 * gives the input back, and inputs longer than 255 bytes have no cipher.
 */
#include "core/entry_cipher.h"

#include <QTest>

using namespace ostrane;

class TestEntryCipher : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void undoesItselfForEveryCodeAtEveryPosition();
    void hasNoValueBeyond255Characters();
};

void TestEntryCipher::examples_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("crypted");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Each byte is XORed with its position: a (0x61)^1, b (0x62)^2 and c (0x63)^3 all give 0x60,
    // the backquote, and M (0x4D)^1 gives 0x4C, L.
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("```");
    QTest::newRow("Mail") << QByteArray("Mail") << QByteArray("Lcjh");
}

void TestEntryCipher::examples()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, crypted);
    const auto result = cipheredCodes(plain.toStdString());
    QVERIFY(result);
    QCOMPARE(QByteArray::fromStdString(*result), crypted);
    QCOMPARE(QByteArray::fromStdString(*cipheredCodes(*result)), plain);
}

void TestEntryCipher::undoesItselfForEveryCodeAtEveryPosition()
{
    for (int code = 0; code < 256; ++code) {
        // A full-length line of one repeated code reaches every position, and each output byte is
        // compared with code ^ (i + 1).
        const std::string line(kMaxEntryLength, char(code));
        const auto once = cipheredCodes(line);
        QVERIFY(once);
        for (std::size_t i = 0; i < line.size(); ++i)
            QCOMPARE(int((unsigned char)(*once)[i]), code ^ int(i + 1));
        QCOMPARE(cipheredCodes(*once), std::optional<std::string>(line));
    }
}

void TestEntryCipher::hasNoValueBeyond255Characters()
{
    QVERIFY(cipheredCodes(std::string(255, 'a')));
    QCOMPARE(cipheredCodes(std::string(256, 'a')), std::nullopt);
}

QTEST_APPLESS_MAIN(TestEntryCipher)
#include "test_entry_cipher.moc"
