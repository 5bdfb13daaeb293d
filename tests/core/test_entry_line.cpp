/*
 * Checks composeEntryLine against the shared rows and lastField against its own table. As the rows
 * show, lastField first rewrites each " : " in the text to the given separator and then splits at
 * the last separator. last is what follows that separator, and rest is everything before it with
 * the separator kept.
 */
#include "core/entry_line.h"
#include "support/entry_line_cases.h"

#include <QTest>

using namespace ostrane;

class TestEntryLine : public QObject {
    Q_OBJECT
private slots:
    void compose_data();
    void compose();
    void lastField_data();
    void lastField();
};

void TestEntryLine::compose_data()
{
    entrylinecases::addRows(true);
}

void TestEntryLine::compose()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, line);
    QFETCH(QString, shown);
    const std::u16string composed =
        composeEntryLine(program.toStdU16String(), user.toStdU16String(), password.toStdU16String());
    QCOMPARE(QString::fromStdU16String(composed), line);
    // Besides the exact line, the part lastField finds after the last space must match the row's
    // shown text.
    QCOMPARE(QString::fromStdU16String(ostrane::lastField(composed, u" ").last), shown);
}

void TestEntryLine::lastField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("rest");

    QTest::newRow("composed line") << "Mail : admin : pw"
                                   << " "
                                   << "pw"
                                   << "Mail admin ";
    // An empty user gives "Mail :  : pw", and rewriting both " : " to spaces gives "Mail  pw". The
    // split then leaves rest as "Mail  " with two spaces.
    QTest::newRow("empty user name keeps two spaces") << "Mail :  : pw"
                                                      << " "
                                                      << "pw"
                                                      << "Mail  ";
    QTest::newRow("no space at all") << "password"
                                     << " "
                                     << "password"
                                     << "";
    QTest::newRow("empty text") << ""
                                << " "
                                << ""
                                << "";
    // With nothing after the last separator, last is empty and rest keeps the whole text,
    // separator included.
    QTest::newRow("only a space") << " "
                                  << " "
                                  << ""
                                  << " ";
    QTest::newRow("ends with a space") << "a b "
                                       << " "
                                       << ""
                                       << "a b ";
    // " : " alone becomes a single space, so last is empty and rest is that space.
    QTest::newRow("separator alone") << " : "
                                     << " "
                                     << ""
                                     << " ";
    QTest::newRow("colons without spaces are plain text") << "a:b:c"
                                                          << " "
                                                          << "a:b:c"
                                                          << "";
    // Matching is exact and X is not taken for x, so the split is at index 3 and rest "aXbx" ends
    // with the separator.
    QTest::newRow("case matters for a letter separator") << "aXbxc"
                                                         << "x"
                                                         << "c"
                                                         << "aXbx";
    QTest::newRow("longer separator") << "Mail : admin : pw"
                                      << "--"
                                      << "pw"
                                      << "Mail--admin--";
    // An empty separator removes each " : ", leaving "Mailpw". With nothing to split at, all of it
    // is last and rest is empty.
    QTest::newRow("empty separator gives the whole worked text") << "Mail : pw"
                                                                 << ""
                                                                 << "Mailpw"
                                                                 << "";
}

void TestEntryLine::lastField()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, last);
    QFETCH(QString, rest);
    const LastField field = ostrane::lastField(text.toStdU16String(), separator.toStdU16String());
    QCOMPARE(QString::fromStdU16String(field.last), last);
    QCOMPARE(QString::fromStdU16String(field.rest), rest);
}

QTEST_APPLESS_MAIN(TestEntryLine)
#include "test_entry_line.moc"
