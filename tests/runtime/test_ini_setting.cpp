/*
 * Checks iniWithValue, which takes the bytes of an INI file and returns them with one key in one
 * section set to a new value. Each data row pairs the input bytes with the exact bytes expected
 * back. The rows cover a byte order mark, CR LF endings, a missing key or section, a repeated
 * section, and a last line with no ending. The test then writes the result to a temporary file and
 * reads it back with QSettings.
 */
#include "runtime/ini_setting.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;

class TestIniSetting : public QObject {
    Q_OBJECT
private slots:
    void replacesTheOneLine_data();
    void replacesTheOneLine();
};

void TestIniSetting::replacesTheOneLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("byte order mark") << bom + "[Controls]\nNjndox=old\n" << bom + "[Controls]\nNjndox=new\n";
    QTest::newRow("byte order mark, CR LF, other keys")
        << bom + "[General]\r\na=1\r\n[Controls]\r\nNjndox=old\r\nb=2\r\n"
        << bom + "[General]\r\na=1\r\n[Controls]\r\nNjndox=new\r\nb=2\r\n";
    QTest::newRow("CR LF, no such key yet")
        << QByteArray("[Controls]\r\nb=2\r\n") << QByteArray("[Controls]\r\nb=2\r\nNjndox=new\r\n");
    // A missing section is added at the end after one blank line, and it uses the file's CR LF
    // endings.
    QTest::newRow("CR LF, no such section yet")
        << QByteArray("[General]\r\na=1\r\n") << QByteArray("[General]\r\na=1\r\n\r\n[Controls]\r\nNjndox=new\r\n");
    // A file holding only the byte order mark keeps it in front, and the lines added after it end
    // in LF.
    QTest::newRow("only a byte order mark") << bom << bom + "[Controls]\nNjndox=new\n";
    // The key in the first section gets the new value, and the copy in the repeated section is
    // dropped, leaving that second header empty.
    QTest::newRow("the section twice") << QByteArray("[Controls]\nNjndox=old\n[Other]\nx=1\n[Controls]\nNjndox=older\n")
                                       << QByteArray("[Controls]\nNjndox=new\n[Other]\nx=1\n[Controls]\n");
    QTest::newRow("last line without its end, CR LF")
        << QByteArray("[Controls]\r\nNjndox=old") << QByteArray("[Controls]\r\nNjndox=new\r\n");
}

// The value read back is the new one, the old one is gone from the file, and every other byte
// stays as it was.
void TestIniSetting::replacesTheOneLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray written = iniWithValue(before, u"Controls", u"Njndox", u"new");
    QCOMPARE(written, after);
    // "older" contains "old", so this check also covers the dropped duplicate.
    QVERIFY(!written.contains("old"));
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(written);
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value("Controls/Njndox").toString(), QStringLiteral("new"));
    // QSettings merges both headers into one group, so the name must be listed exactly once.
    QCOMPARE(settings.childGroups().count("Controls"), 1);
}

QTEST_MAIN(TestIniSetting)
#include "test_ini_setting.moc"
